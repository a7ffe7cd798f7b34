// The window-free rules behind the folder trees: how an item's path is built,
// how a path to open is split and matched against item texts, which drives a
// tree shows, and how network entries are named and pictured. The tree control
// asks the platform; these decide.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One item on the way from a tree item up to the root. Network containers
// carry their resource record; their remote name stands for everything above.
struct TreePathStep {
  std::string text;
  bool hasRecord = false;
  std::string remoteName;  // of the record, when hasRecord
};

// The path of the first step's item, `steps` running from it to its root
// item: each text followed by a backslash, put in front of what is built,
// until a step with a record puts its remote name and a backslash in front
// and ends the walk. Empty for no steps.
std::string BuildItemPath(const std::vector<TreePathStep>& steps);

// The components of a path to open, split at backslashes that start a
// character (code page 932): "C:\a\b\" gives C:, a, b. Empty components
// (doubled or trailing backslashes) are left out, as nothing can match them;
// a path whose first component is empty (such as \\server\share) gives none.
std::vector<std::string> SplitOpenPath(const std::string& path);

// True when two item texts are equal regardless of case: single-byte letters
// compare without case, double-byte characters byte by byte.
bool SameItemText(const std::string& a, const std::string& b);

// Drive types the tree shows: removable, fixed, remote, CD-ROM and RAM disk
// (2 to 6); unknown (0) and no root directory (1) are left out.
bool IsShownDriveType(unsigned driveType);

struct DriveItem {
  std::string text;  // "C:"
  int image;         // the drive type
};

// The drive items of `driveSet` (bit 0 = A:) in letter order, asking
// `driveTypeOf` for the type of each root ("C:\").
std::vector<DriveItem> DriveItems(std::uint32_t driveSet,
                                  const std::function<unsigned(const std::string&)>& driveTypeOf);

// Network display types that the tree tells apart.
constexpr unsigned kDisplayTypeShare = 3;
constexpr unsigned kDisplayTypeTopLevel = 7;

// Images of network items.
constexpr int kNetworkRootImage = 7;
constexpr int kTopLevelImage = 14;
constexpr int kShareImage = 10;

// The name of a network entry: its remote name, or its comment when the
// remote name is empty, without up to two leading backslashes.
std::string NetworkEntryName(const char* remoteName, const char* comment);

// How one enumerated network entry appears below its parent.
struct NetworkChild {
  bool inserted = false;
  std::string text;
  int image = 0;
  bool keepsRecord = false;  // a container: it carries a copy of the entry's record
};

// Below the network root only top-level entries (display type 7) appear, as
// containers. Below a container a share shows the part of its name after the
// first backslash (the whole name when there is none) and keeps no record;
// anything else is a container pictured by 7 + its display type.
NetworkChild DescribeNetworkEntry(bool underNetworkRoot, unsigned displayType, const char* remoteName,
                                  const char* comment);

// Whether the list shows the folder of a selected item: items without a record
// other than the network root, and shares; otherwise the list shows nothing.
bool ListShowsItem(bool isNetworkRoot, bool hasRecord, unsigned displayType);
