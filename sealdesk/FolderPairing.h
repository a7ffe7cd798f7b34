// How the folder tree and the file list of one side of the main window talk to
// each other: the tree tells its list which folder to show, and the list asks
// its tree to open a folder the user double-clicked. Each knows the other only
// through these calls, so each builds and is tested on its own.
#pragma once

#include <string>

class IFolderList {
 public:
  virtual ~IFolderList() = default;
  // Shows the folders and files of `folder` (a path ending with a backslash).
  virtual void ShowFolder(const std::string& folder) = 0;
  // Shows nothing (no folder is selected, or the selection is not a folder).
  virtual void ClearFolder() = 0;
};

class IFolderTree {
 public:
  virtual ~IFolderTree() = default;
  // Expands and selects the item of `path` (a folder path ending with a
  // backslash), component by component, which also shows it in the list.
  virtual void OpenFolder(const std::string& path) = 0;
};
