// CDiskObject on POSIX hosts: the same operations with slashes as separators,
// errno texts in the error text, and results that appear only when complete
// (a copy is written beside its destination and renamed into place).
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "DiskObject.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentDirectory() {
  char directory[PATH_MAX] = {};
  return getcwd(directory, sizeof directory) ? std::string(directory) : std::string("/");
}

// Absolute and with "." and ".." components worked out from the text, as the
// Win32 build does, without asking the file system.
void Qualify(std::string& path) {
  if (path.empty() || path[0] != '/') path = CurrentDirectory() + "/" + path;
  const bool folder = path.back() == '/';
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  path.clear();
  for (const std::string& part : parts) path += "/" + part;
  if (path.empty() || folder) path += "/";
}

void Normalize(std::string& folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  Qualify(folder);
}

// Copies `source` to a new file beside `destination` and renames it over the
// destination; errno on failure, nothing left behind.
bool CopyWhole(const std::string& source, const std::string& destination) {
  // A read-only file (no owner's write bit) is not replaced, as on Windows.
  struct stat existing;
  if (stat(destination.c_str(), &existing) == 0 && (existing.st_mode & S_IWUSR) == 0) {
    errno = EACCES;
    return false;
  }
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::string temporary = destination.substr(0, destination.rfind('/') + 1) + ".copy-XXXXXX";
  const int out = mkstemp(temporary.data());
  if (out < 0) {
    const int error = errno;
    close(in);
    errno = error;
    return false;
  }
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      ok = put > 0;
      if (ok) done += put;
    }
    if (!ok) break;
  }
  int error = errno;
  const mode_t mask = umask(0);
  umask(mask);
  if (ok && fchmod(out, 0666 & ~mask) != 0) ok = false, error = errno;
  if (close(out) != 0 && ok) ok = false, error = errno;
  close(in);
  if (ok && rename(temporary.c_str(), destination.c_str()) != 0) ok = false, error = errno;
  if (!ok) {
    unlink(temporary.c_str());
    errno = error;
  }
  return ok;
}

}  // namespace

void CDiskObject::SetInternalError() { m_errorText = kInternalError; }

void CDiskObject::SetSystemError(unsigned long code, const std::string& path) {
  m_errorText = std::string(std::strerror(static_cast<int>(code))) + ' ' + path;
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
  const std::size_t last = path.rfind('/');
  return last == std::string::npos ? std::string() : path.substr(0, last);
}

std::string CDiskObject::NamePart(std::string path) {
  m_errorText.clear();
  Qualify(path);
  const std::size_t last = path.rfind('/');
  return last == std::string::npos ? path : path.substr(last + 1);
}

int CDiskObject::CreateFolderTree(std::string folder) {
  m_errorText.clear();
  if (folder.empty()) {
    SetInternalError();
    return 0;
  }
  Normalize(folder);
  for (std::size_t end = folder.find('/', 1); end != std::string::npos; end = folder.find('/', end + 1)) {
    const std::string path = folder.substr(0, end);
    if (IsFolder(path)) continue;
    if (mkdir(path.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolder(path))) {
      SetSystemError(static_cast<unsigned long>(errno), path);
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
  if (!CopyWhole(source, destination)) {
    SetSystemError(static_cast<unsigned long>(errno), source);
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
  if (unlink(file.c_str()) != 0) {
    SetSystemError(static_cast<unsigned long>(errno), file);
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
  struct stat st;
  return stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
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
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetSystemError(static_cast<unsigned long>(errno), folder);
    return 0;
  }
  // "*.*" matches every name, as it does on Windows.
  const std::string pattern = filter == "*.*" ? "*" : filter;
  std::vector<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (fnmatch(pattern.c_str(), name.c_str(), 0) != 0) continue;
    struct stat st;
    if (stat((folder + name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    found.push_back(fullPath ? folder + name : name);
  }
  closedir(dir);
  list.insert(list.end(), found.begin(), found.end());
  std::sort(list.begin(), list.end());
  return 1;
}

int CDiskObject::ListFoldersRecursive(std::string folder, std::vector<std::string>& list) {
  m_errorText.clear();
  return ListFoldersInto(std::move(folder), list);
}

int CDiskObject::ListFoldersInto(std::string folder, std::vector<std::string>& list) {
  Normalize(folder);
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetSystemError(static_cast<unsigned long>(errno), folder);
    return 0;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    struct stat st;
    // Links to folders are not followed: they may lead back up.
    if (name == "." || name == ".." || lstat((folder + name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string sub = folder + name + '/';
    list.push_back(sub);
    if (!ListFoldersInto(std::move(sub), list)) return 0;
  }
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
  // A folder whose files cannot be listed adds nothing; the walk itself succeeded.
  m_errorText.clear();
  return 1;
}
