#include "WorkFilePath.h"

#include "MultibytePath.h"

#ifdef _WIN32
#include <windows.h>

#include "PathBuffer.h"
#endif

std::string WorkFolderFor(const std::string& temp) {
  std::string folder = temp.c_str();  // a value never holds a zero; cut at one anyway
  const char* last = FindLastSeparator(folder.c_str(), '\\');
  if (last == nullptr || last[1] != '\0') folder += '\\';
  folder += "TSV4TMP\\";
  return folder;
}

#ifdef _WIN32
std::string WorkFolder() {
  char temp[kPathBufferSize] = {};
  const DWORD length = GetEnvironmentVariableA("TEMP", temp, sizeof temp);
  if (length >= sizeof temp) return std::string();  // too long for the buffer
  const std::string folder = WorkFolderFor(length > 0 ? temp : "");
  if (folder.size() > kMaxPathLength) return std::string();
  CreateDirectoryA(folder.c_str(), nullptr);  // an existing folder is fine; a missing one shows at the open
  return folder;
}
#endif
