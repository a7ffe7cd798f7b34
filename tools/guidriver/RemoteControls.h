// Reading list views and tree views of another process. Their messages carry
// pointers, so the item structure and its text buffer are placed in the
// owning process's memory (VirtualAllocEx) and read back from there.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace guidriver {

struct ListRow {
  std::vector<std::string> texts;  // one per column
  bool selected = false;
  int image = -1;    // index in the small image list
  RECT label{};      // the label's rectangle in the list's client coordinates
};

struct TreeNode {
  int depth = 0;
  std::string text;
  bool expanded = false;
  bool selected = false;
};

// Every row of a list view (report view: every column). False when the
// control's process cannot be reached.
bool ReadListView(HWND list, std::vector<ListRow>& rows);
// Every item of a tree view in display order (parents before children),
// collapsed branches included.
bool ReadTreeView(HWND tree, std::vector<TreeNode>& nodes);

}  // namespace guidriver
