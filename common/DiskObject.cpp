#include "DiskObject.h"

#include <windows.h>

#include <mbstring.h>

#include <algorithm>
#include <cstring>

#include "MultibytePath.h"
#include "PathBuffer.h"
#include "UniqueHandle.h"

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool StartsWithTwoBackslashes(const std::string& s) { return StartsWith(s, "\\\\"); }

// A slash cannot be the second byte of a double-byte character, but stepping
// over whole characters keeps this right for any multibyte code page.
void SlashesToBackslashes(std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    if (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      i += 2;
      continue;
    }
    if (s[i] == '/') s[i] = '\\';
    ++i;
  }
}

bool EndsWithSeparator(const std::string& s) {
  const char* last = FindLastSeparator(s.c_str(), '\\');
  return last && last == s.c_str() + s.size() - 1;
}

// Joins without doubling the backslash when `base` is a root such as "C:\".
std::string JoinPath(const std::string& base, const std::string& tail) {
  return EndsWithSeparator(base) ? base + tail : base + '\\' + tail;
}

std::string CurrentDirectory() {
  std::string directory(kPathBufferSize, '\0');
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(directory.size()), directory.data());
  if (length >= directory.size()) {  // longer than the buffer: the call told the size it needs
    directory.resize(length);
    length = GetCurrentDirectoryA(static_cast<DWORD>(directory.size()), directory.data());
    if (length >= directory.size()) length = 0;
  }
  directory.resize(length);
  return directory;
}

// The folder above `folder`, worked out from its text as the system does for
// "..": C:\a\b gives C:\a, a root stays itself. Unchanged when the system
// cannot tell. The current directory is never touched.
std::string ParentFolder(const std::string& folder) {
  const std::string up = JoinPath(folder, "..");
  char parent[kPathBufferSize] = {};
  const DWORD length = GetFullPathNameA(up.c_str(), sizeof parent, parent, nullptr);
  return length > 0 && length < sizeof parent ? std::string(parent, length) : folder;
}

// Drive ("C:" or empty), folder (up to and with the last backslash) and the
// file name with its extension.
struct SplitPath {
  std::string drive;
  std::string folder;
  std::string name;

  explicit SplitPath(const std::string& path) {
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':' && !IsLeadByte(static_cast<unsigned char>(rest[0]))) {
      drive = rest.substr(0, 2);
      rest.erase(0, 2);
    }
    if (const char* last = FindLastSeparator(rest.c_str(), '\\')) {
      const std::size_t cut = static_cast<std::size_t>(last - rest.c_str()) + 1;
      folder = rest.substr(0, cut);
      name = rest.substr(cut);
    } else {
      name = rest;
    }
  }
};

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

std::string SystemMessage(DWORD code) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = buffer ? std::string(buffer, length) : std::string();
  if (buffer) LocalFree(buffer);
  // Trail bytes of double-byte characters are never white space, so plain trimming is safe.
  const char* blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

int CompareMultibyte(const std::string& a, const std::string& b) {
  return _mbscmp(reinterpret_cast<const unsigned char*>(a.c_str()), reinterpret_cast<const unsigned char*>(b.c_str()));
}

// Ahead of the first element that compares greater, else at the end. On a list
// that is already in order that place is found by halving.
void InsertInOrder(std::vector<std::string>& list, bool listInOrder, std::string entry) {
  const auto greater = [&entry](const std::string& element) { return CompareMultibyte(element, entry) > 0; };
  const auto at = listInOrder ? std::upper_bound(list.begin(), list.end(), entry,
                                                 [](const std::string& value, const std::string& element) {
                                                   return CompareMultibyte(element, value) > 0;
                                                 })
                              : std::find_if(list.begin(), list.end(), greater);
  list.insert(at, std::move(entry));
}

bool IsInOrder(const std::vector<std::string>& list) {
  return std::is_sorted(list.begin(), list.end(),
                        [](const std::string& a, const std::string& b) { return CompareMultibyte(a, b) < 0; });
}

// Qualifies without touching the error text, for use inside other operations.
void Qualify(std::string& path) {
  SlashesToBackslashes(path);
  SplitPath parts(path);
  if (!parts.drive.empty() || (parts.folder.size() > 2 && StartsWithTwoBackslashes(parts.folder))) return;

  if (parts.folder.size() > 2 && StartsWith(parts.folder, "..\\")) {
    std::string base = CurrentDirectory();
    std::string folder = parts.folder;
    while (StartsWith(folder, "..\\")) {
      base = ParentFolder(base);
      folder.erase(0, 3);
    }
    path = JoinPath(base, folder + parts.name);
    return;
  }

  const std::string current = CurrentDirectory();
  if (StartsWith(path, "\\"))
    path = SplitPath(current).drive + path;
  else
    path = JoinPath(current, path);
}

void Normalize(std::string& folder) {
  SlashesToBackslashes(folder);
  if (!folder.empty() && !EndsWithSeparator(folder)) folder += '\\';
  if (!StartsWithTwoBackslashes(folder)) Qualify(folder);
}

}  // namespace

void CDiskObject::SetInternalError() { m_errorText = kInternalError; }

void CDiskObject::SetSystemError(unsigned long code, const std::string& path) {
  std::string text = SystemMessage(code);
  if (text.empty()) text = std::to_string(code);
  m_errorText = text + ' ' + path;
}

void CDiskObject::QualifyPath(std::string& path) {
  m_errorText.clear();
  Qualify(path);
}

void CDiskObject::NormalizeFolder(std::string& folder) {
  m_errorText.clear();
  Normalize(folder);
}

std::string CDiskObject::FolderPart(std::string path) {
  m_errorText.clear();
  Qualify(path);
  const char* last = FindLastSeparator(path.c_str(), '\\');
  return last ? path.substr(0, static_cast<std::size_t>(last - path.c_str())) : std::string();
}

std::string CDiskObject::NamePart(std::string path) {
  m_errorText.clear();
  Qualify(path);
  const char* last = FindLastSeparator(path.c_str(), '\\');
  return last ? std::string(last + 1) : std::string();
}

int CDiskObject::CreateFolderTree(std::string folder) {
  m_errorText.clear();
  if (folder.empty()) {
    SetInternalError();
    return 0;
  }
  Normalize(folder);
  SplitPath parts(folder);

  std::string root = parts.drive;
  std::string rest = parts.folder;
  if (rest.size() > 2 && StartsWithTwoBackslashes(rest)) {
    // Network path: the root is \\server, the components start at the share.
    rest.erase(0, 2);
    if (const char* serverEnd = FindNextSeparator(rest.c_str(), '\\')) {
      const std::size_t length = static_cast<std::size_t>(serverEnd - rest.c_str());
      root = "\\\\" + rest.substr(0, length);
      rest.erase(0, length);
    }
  }
  while (!rest.empty() && FindNextSeparator(rest.c_str(), '\\') == rest.c_str()) rest.erase(0, 1);

  std::vector<std::string> components;
  while (const char* separator = FindNextSeparator(rest.c_str(), '\\')) {
    const std::size_t length = static_cast<std::size_t>(separator - rest.c_str());
    components.push_back(rest.substr(0, length));
    rest.erase(0, length + 1);
  }
  if (!rest.empty()) components.push_back(rest);
  components.push_back(parts.name);

  std::string path = root;
  for (const std::string& component : components) {
    path += '\\';
    path += component;
    if (IsFolder(path)) continue;
    if (!CreateDirectoryA(path.c_str(), nullptr)) {
      SetSystemError(GetLastError(), path);
      return 0;
    }
  }
  return 1;
}

int CDiskObject::CopyIntoFolder(std::string source, std::string folder, std::string destination) {
  m_errorText.clear();
  if (source.empty() || destination.empty()) {
    SetInternalError();
    return 0;
  }
  Qualify(source);
  Qualify(destination);
  Normalize(folder);
  if (!CreateFolderTree(folder)) return 0;
  if (!CopyFileA(source.c_str(), destination.c_str(), FALSE)) {
    SetSystemError(GetLastError(), source);
    return 0;
  }
  return 1;
}

int CDiskObject::RemoveFile(std::string file) {
  m_errorText.clear();
  if (file.empty()) {
    SetInternalError();
    return 0;
  }
  Qualify(file);
  if (!DeleteFileA(file.c_str())) {
    SetSystemError(GetLastError(), file);
    return 0;
  }
  return 1;
}

int CDiskObject::MoveToFile(std::string source, std::string destination) {
  m_errorText.clear();
  if (source.empty() || destination.empty()) return 0;
  Qualify(source);
  if (!CopyIntoFolder(source, FolderPart(source), destination)) return 0;
  return RemoveFile(source);
}

bool CDiskObject::IsExistingFile(std::string file) {
  m_errorText.clear();
  if (file.empty()) {
    SetInternalError();
    return false;
  }
  Qualify(file);
  const CFileHandle handle(CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return handle.IsValid();
}

bool CDiskObject::IsExistingFolder(std::string folder) {
  m_errorText.clear();
  if (folder.empty()) {
    SetInternalError();
    return false;
  }
  Normalize(folder);
  return IsFolder(folder);
}

int CDiskObject::ListFilesSorted(std::string filter, std::string folder, std::vector<std::string>& list,
                                 int fullPath) {
  m_errorText.clear();
  return ListFilesInto(filter, std::move(folder), list, fullPath);
}

int CDiskObject::ListFilesInto(const std::string& filter, std::string folder, std::vector<std::string>& list,
                               int fullPath) {
  Normalize(folder);
  const std::string pattern = folder + filter;
  WIN32_FIND_DATAA found;
  const CFindHandle search(FindFirstFileA(pattern.c_str(), &found));
  if (!search) {
    const DWORD code = GetLastError();
    // An existing folder in which nothing matches is an empty listing, not a failure.
    if (code == ERROR_FILE_NOT_FOUND && IsFolder(folder)) return 1;
    SetSystemError(code, pattern);
    return 0;
  }
  const bool inOrder = IsInOrder(list);
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    InsertInOrder(list, inOrder, fullPath ? folder + found.cFileName : std::string(found.cFileName));
  } while (FindNextFileA(search.Get(), &found));
  return 1;
}

int CDiskObject::ListFoldersRecursive(std::string folder, std::vector<std::string>& list) {
  m_errorText.clear();
  return ListFoldersInto(std::move(folder), list);
}

int CDiskObject::ListFoldersInto(std::string folder, std::vector<std::string>& list) {
  Normalize(folder);
  const std::string pattern = folder + "*.*";
  WIN32_FIND_DATAA found;
  const CFindHandle search(FindFirstFileA(pattern.c_str(), &found));
  if (!search) {
    const DWORD code = GetLastError();
    // A drive root has no "." entry: an empty one matches nothing.
    if (code == ERROR_FILE_NOT_FOUND && IsFolder(folder)) return 1;
    SetSystemError(code, pattern);
    return 0;
  }
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDotEntry(found.cFileName)) continue;
    std::string sub = folder + found.cFileName + '\\';
    list.push_back(sub);
    if (!ListFoldersInto(std::move(sub), list)) return 0;
  } while (FindNextFileA(search.Get(), &found));
  return 1;
}

int CDiskObject::ListFilesRecursive(std::string folder, std::vector<std::string>& list) {
  m_errorText.clear();
  std::vector<std::string> folders{folder};
  if (!ListFoldersInto(std::move(folder), folders)) return 0;
  for (std::string& each : folders) {
    std::vector<std::string> files;
    if (ListFilesInto("*.*", each, files, 1)) list.insert(list.end(), files.begin(), files.end());
  }
  // A folder whose files cannot be searched adds nothing; the walk itself succeeded.
  m_errorText.clear();
  return 1;
}
