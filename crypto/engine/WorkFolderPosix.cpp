#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "PathBuffer.h"
#include "WorkFilePath.h"

std::string WorkFolder() {
  const char* temp = std::getenv("TMPDIR");
  std::string folder = temp && *temp ? temp : "/tmp";
  if (folder.back() != '/') folder += '/';
  folder += "TSV4TMP-" + std::to_string(static_cast<unsigned long>(getuid())) + "/";
  if (folder.size() > kMaxPathLength) return std::string();
  mkdir(folder.c_str(), 0700);
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 0077) != 0)
    return std::string();
  return folder;
}
