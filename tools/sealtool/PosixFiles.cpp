/*
 * Helpers for the native tool's files. A pending result file is made with mkstemp beside its
 * destination and renamed into place by Commit. A private work folder is made with mkdtemp and
 * removed depth-first with nftw. The rest are path, folder-tree, listing and copy helpers.
 * Failures leave errno set for the caller's message.
 */
#include "PosixFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>

CPendingFile::CPendingFile(const std::string& destination, unsigned mode) : m_destination(destination), m_mode(mode) {
  const std::size_t slash = destination.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : destination.substr(0, slash + 1);
  std::string pattern = folder + ".sealtool-XXXXXX";
  // mkstemp replaces the XXXXXX in place and creates the file with mode 0600. It is made in the
  // destination's folder, so the later rename stays on one file system.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return;
  m_path = pattern;
  m_file = fdopen(fd, "wb");
  if (m_file == nullptr) {
    // errno is saved because close and unlink may change it before the caller reads it.
    const int error = errno;
    close(fd);
    unlink(m_path.c_str());
    m_path.clear();
    errno = error;
  }
}

CPendingFile::~CPendingFile() {
  if (m_file) std::fclose(m_file);
  // An uncommitted temporary file is removed, also after a failed Commit.
  if (!m_committed && !m_path.empty()) unlink(m_path.c_str());
}

bool CPendingFile::Commit() {
  if (!m_file) return false;
  // The umask can only be read by setting it, so it is set and restored at once; mode 0777 with
  // umask 022 gives 0755.
  const mode_t mask = umask(0);
  umask(mask);
  const bool written = std::fflush(m_file) == 0 && fchmod(fileno(m_file), m_mode & ~mask) == 0;
  int error = errno;
  const bool closed = std::fclose(m_file) == 0;
  // A close error replaces the saved errno only when flush and chmod succeeded.
  if (written && !closed) error = errno;
  m_file = nullptr;
  if (!written || !closed) {
    errno = error;
    return false;
  }
  // A failed rename leaves m_committed false, so the destructor removes the temporary file.
  if (std::rename(m_path.c_str(), m_destination.c_str()) != 0) return false;
  m_committed = true;
  return true;
}

CWorkFolder::CWorkFolder() {
  const char* temp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string pattern = WithSlash(temp && *temp ? temp : "/tmp") + "sealtool-XXXXXX";
  if (mkdtemp(pattern.data())) m_path = pattern + "/";
}

CWorkFolder::~CWorkFolder() {
  if (m_path.empty()) return;
  const auto remove = [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); };
  // FTW_DEPTH removes the contents before their folder; FTW_PHYS removes symbolic links themselves
  // instead of following them.
  nftw(m_path.c_str(), remove, 16, FTW_DEPTH | FTW_PHYS);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool MakeFolders(const std::string& folder) {
  std::string path;
  std::size_t start = 0;
  // Prefixes grow one component at a time: "a/b/c" makes "a", "a/b" and then "a/b/c". A leading
  // slash gives an empty first prefix, which is skipped, and EEXIST is tolerated.
  while (start < folder.size()) {
    std::size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    path = folder.substr(0, end);
    if (!path.empty() && mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    start = end + 1;
  }
  // The final test catches an existing non-folder on the path, which mkdir's EEXIST let through.
  if (!IsFolder(folder)) {
    if (errno == 0 || Exists(folder)) errno = ENOTDIR;
    return false;
  }
  return true;
}

std::string BaseName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string WithSlash(const std::string& folder) {
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

bool ListFilesBelow(const std::string& folder, std::vector<std::string>& relative, std::vector<std::string>& skipped,
                    std::string& failed) {
  const std::function<bool(const std::string&)> walk = [&](const std::string& below) -> bool {
    const std::string here = WithSlash(folder) + below;
    DIR* dir = opendir(here.c_str());
    if (!dir) {
      failed = here;
      return false;
    }
    std::vector<std::string> names;
    // Names are all read and the folder is closed before any recursion, so only one folder is open
    // at a time.
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // Sorted so the listing, and the packing order, is by byte.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string path = here + name;
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) {
        failed = path;
        return false;
      }
      const bool link = S_ISLNK(st.st_mode);
      // stat follows the link; a failure there means a broken link, which is skipped rather than
      // fatal.
      if (link && stat(path.c_str(), &st) != 0) {
        skipped.push_back(path);  // a broken link
        continue;
      }
      if (S_ISDIR(st.st_mode)) {
        if (link) skipped.push_back(path);
        else if (!walk(below + name + "/")) return false;
      } else if (S_ISREG(st.st_mode)) {
        relative.push_back(below + name);
      }
    }
    return true;
  };
  return walk("");
}

std::string ToolFolder() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string folder(path, static_cast<std::size_t>(length));
  // The `+ 1` keeps the slash at the end of the folder.
  return folder.substr(0, folder.rfind('/') + 1);
}

bool CopyWholeFile(std::FILE* from, std::FILE* to) {
  char buffer[1 << 16];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, from);
    if (got > 0 && std::fwrite(buffer, 1, got, to) != got) return false;
    // A short read means end of file or an error; ferror tells them apart.
    if (got < sizeof buffer) return !std::ferror(from);
  }
}
