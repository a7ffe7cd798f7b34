// Where the main window's trees open when it starts, and which rows its lists
// select: decided from the mode, the command line and the current directory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SealMode.h"

// The two tree-and-list pairs: the plain side holds what is or becomes
// plaintext, the sealed side the other.
enum class FolderSide { Plain, Sealed };

struct FolderOpening {
  FolderSide tree;
  std::string path;
  friend bool operator==(const FolderOpening&, const FolderOpening&) = default;
};

struct StartingFolders {
  // Trees to open, in this order: the command-line folder first, if any.
  std::vector<FolderOpening> openings;
  // The list that selects `names` once its tree shows the command-line folder.
  std::optional<FolderSide> selectingList;
  std::vector<std::string> names;
};

// The drive root of a current directory: its first three characters ("C:\"),
// or nothing for an unreadable one (nullptr), an empty one, or one that begins
// with a backslash (a network share).
std::optional<std::string> DriveRootOf(const char* currentDirectory);

// The command line is the argument vector of CommandLine.h; with `preset`,
// argument 2 is the folder and arguments 3 and later are the names (empty
// ones are left out). The source side (plain in modes Encrypt and
// SelfDecrypt, sealed in Decrypt) opens the folder; the other side opens the
// drive root. Without a preset both sides open the drive root, plain first.
StartingFolders DecideStartingFolders(SealMode mode, bool preset, int argumentCount, char* const* arguments,
                                      const char* currentDirectory);
