// A report list whose rows carry their own texts and a folder flag, sorted by
// the clicked column (again: reversed) with a mark in the header. The rows'
// records belong to the control: cleared with the rows and freed with it.
#pragma once

#include <memory>
#include <vector>

#include "Controls.h"
#include "FileListRows.h"
#include "Profile.h"
#include "SortHeaderCtrl.h"
#include "Subclass.h"

class CSortListCtrl : public CSubclassedWindowT<CListViewCtrl> {
 public:
  // Takes over list `hwnd` and its header; true when both are subclassed.
  bool Subclass(HWND hwnd);

  // Inserts the columns of a definition string: the first right-aligned, the others left.
  void InsertColumns(const std::string& definition) const;
  // Appends a row with its texts and image, and keeps the texts as its record.
  void AddRow(const FileRow& row, int image);
  // Deletes every row and frees the records.
  void Clear();
  // Marks the header and orders the rows by `column`.
  void Sort(int column, bool ascending);
  // The record of row `index`, or null.
  const FileRow* Row(int index) const;

  // The column widths as stored in section "FileListCtrls", entry = control id:
  // a 32-bit count followed by that many 32-bit widths.
  void SaveWidths(const CProfile& profile) const;
  // Applies stored widths when their count equals the current column count.
  void RestoreWidths(const CProfile& profile) const;

  BEGIN_MSG_MAP(CSortListCtrl)
    REFLECTED_NOTIFY_CODE_HANDLER(LVN_COLUMNCLICK, OnColumnClick)
    MSG_WM_DESTROY(OnDestroy)
    // The header's owner-drawn items are drawn by the header itself.
    if (uMsg == WM_DRAWITEM && ReflectNotification(uMsg, wParam, lParam, lResult)) return true;
  END_MSG_MAP(CSubclassedWindowT<CListViewCtrl>)

 protected:
  CSortHeaderCtrl m_header;

 private:
  LRESULT OnColumnClick(NMHDR* header);
  void OnDestroy() { Clear(); }
  static int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM context);

  std::vector<std::unique_ptr<FileRow>> m_rows;
  int m_sortColumn = -1;
  bool m_ascending = true;
};
