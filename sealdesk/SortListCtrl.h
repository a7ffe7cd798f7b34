// A report list whose rows carry their own texts, image and folder flag,
// sorted by the clicked column (again: reversed) with a mark in the header.
// The list is virtual (LVS_OWNERDATA): the rows live here and the control
// asks for those it draws, so a folder of any size is shown with one message
// instead of several per row (each a server round trip under Wine).
#pragma once

#include <string>
#include <vector>

#include "Controls.h"
#include "FileListRows.h"
#include "Profile.h"
#include "SortHeaderCtrl.h"
#include "Subclass.h"

class CSortListCtrl : public CSubclassedWindowT<CListViewCtrl> {
 public:
  // Takes over list `hwnd` (created with LVS_OWNERDATA) and its header; true
  // when both are subclassed.
  bool Subclass(HWND hwnd);

  // Inserts the columns of a definition string: the first right-aligned, the others left.
  void InsertColumns(const std::string& definition) const;
  // Replaces every row by `rows`, shown in the order of `column`.
  void ShowRows(std::vector<FileRow> rows, int column, bool ascending);
  // Deletes every row.
  void Clear();
  // Marks the header and orders the rows by `column`; selected rows stay selected.
  void Sort(int column, bool ascending);
  // The record of row `index`, or null.
  const FileRow* Row(int index) const;
  // The row named `name`, compared without case as the control does, or -1.
  int FindName(const std::string& name) const { return FindRow(name, false, 0, false); }

  // The column widths as stored in section "FileListCtrls", entry = control id:
  // a 32-bit count followed by that many 32-bit widths.
  void SaveWidths(const CProfile& profile) const;
  // Applies stored widths when their count equals the current column count.
  void RestoreWidths(const CProfile& profile) const;

  BEGIN_MSG_MAP(CSortListCtrl)
    REFLECTED_NOTIFY_CODE_HANDLER(LVN_COLUMNCLICK, OnColumnClick)
    REFLECTED_NOTIFY_CODE_HANDLER(LVN_GETDISPINFOA, OnGetDisplayInfo)
    REFLECTED_NOTIFY_CODE_HANDLER(LVN_GETDISPINFOW, OnGetDisplayInfoWide)
    REFLECTED_NOTIFY_CODE_HANDLER(LVN_ODFINDITEMA, OnFindItem)
    REFLECTED_NOTIFY_CODE_HANDLER(LVN_ODFINDITEMW, OnFindItemWide)
    MSG_WM_DESTROY(OnDestroy)
    // The header's owner-drawn items are drawn by the header itself.
    if (uMsg == WM_DRAWITEM && ReflectNotification(uMsg, wParam, lParam, lResult)) return true;
  END_MSG_MAP(CSubclassedWindowT<CListViewCtrl>)

 protected:
  CSortHeaderCtrl m_header;

 private:
  LRESULT OnColumnClick(NMHDR* header);
  LRESULT OnGetDisplayInfo(NMHDR* header);
  LRESULT OnGetDisplayInfoWide(NMHDR* header);
  LRESULT OnFindItem(NMHDR* header);
  LRESULT OnFindItemWide(NMHDR* header);
  void OnDestroy() { Clear(); }
  // The row from `start` on (wrapping when asked) whose name equals `text`,
  // or starts with it when `partial`, compared as the control does: without
  // case. -1 when there is none.
  int FindRow(const std::string& text, bool partial, int start, bool wrap) const;

  std::vector<FileRow> m_rows;
  int m_sortColumn = -1;
  bool m_ascending = true;
};
