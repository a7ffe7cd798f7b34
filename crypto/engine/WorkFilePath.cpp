#include "WorkFilePath.h"

#include "MultibytePath.h"

std::string WorkFolderFor(const std::string& temp) {
  std::string folder = temp.c_str();  // a value never holds a zero; cut at one anyway
  const char* last = FindLastSeparator(folder.c_str(), '\\');
  if (last == nullptr || last[1] != '\0') folder += '\\';
  folder += "TSV4TMP\\";
  return folder;
}
