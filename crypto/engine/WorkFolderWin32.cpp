#include <windows.h>

#include "PathBuffer.h"
#include "WorkFilePath.h"

std::string WorkFolder() {
  char temp[kPathBufferSize] = {};
  const DWORD length = GetEnvironmentVariableA("TEMP", temp, sizeof temp);
  if (length >= sizeof temp) return std::string();  // too long for the buffer
  const std::string folder = WorkFolderFor(length > 0 ? temp : "");
  if (folder.size() > kMaxPathLength) return std::string();
  CreateDirectoryA(folder.c_str(), nullptr);  // an existing folder is fine; a missing one shows at the open
  return folder;
}
