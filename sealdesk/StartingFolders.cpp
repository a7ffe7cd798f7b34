#include "StartingFolders.h"

std::optional<std::string> DriveRootOf(const char* currentDirectory) {
  if (!currentDirectory || currentDirectory[0] == '\0' || currentDirectory[0] == '\\') return std::nullopt;
  return std::string(currentDirectory).substr(0, 3);
}

StartingFolders DecideStartingFolders(SealMode mode, bool preset, int argumentCount, char* const* arguments,
                                      const char* currentDirectory) {
  StartingFolders result;
  const std::optional<std::string> driveRoot = DriveRootOf(currentDirectory);

  if (!preset || argumentCount < 3) {
    if (driveRoot) {
      result.openings.push_back({FolderSide::Plain, *driveRoot});
      result.openings.push_back({FolderSide::Sealed, *driveRoot});
    }
    return result;
  }

  const FolderSide source = mode == SealMode::Decrypt ? FolderSide::Sealed : FolderSide::Plain;
  const FolderSide other = source == FolderSide::Plain ? FolderSide::Sealed : FolderSide::Plain;
  result.openings.push_back({source, arguments[2]});
  result.selectingList = source;
  for (int i = 3; i < argumentCount; ++i)
    if (arguments[i][0] != '\0') result.names.emplace_back(arguments[i]);
  if (driveRoot) result.openings.push_back({other, *driveRoot});
  return result;
}
