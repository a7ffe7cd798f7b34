#include "UnsealPaths.h"

#include "FileNameRules.h"
#include "MultibytePath.h"
#include "PathBuffer.h"

std::string OutputFolderFor(const std::string& programPath) {
  const char* path = programPath.c_str();
  const char* separator = FindLastSeparator(path, '\\');
  const std::size_t nameStart = separator ? static_cast<std::size_t>(separator - path) + 1 : 0;
  // A dot never occurs as the second byte of a double-byte character, so a
  // plain search from the name's start is safe.
  std::size_t nameEnd = programPath.rfind('.');
  if (nameEnd == std::string::npos || nameEnd < nameStart) nameEnd = programPath.size();
  if (nameEnd == nameStart) return {};
  // "CON.exe" would unpack into a device.
  if (IsDeviceName(programPath.substr(nameStart, nameEnd - nameStart))) return {};
  return programPath.substr(0, nameEnd) + "\\";
}

std::string PayloadFilePath(const std::string& workFolder, unsigned processId) {
  return workFolder + "filedecode.tmp" + std::to_string(processId);
}

bool IsBareFileName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > kMaxPathLength) return false;
  if (FindNextSeparator(name.c_str(), '\\') || FindNextSeparator(name.c_str(), '/') ||
      FindNextSeparator(name.c_str(), ':'))
    return false;
  return !IsDeviceName(name);
}
