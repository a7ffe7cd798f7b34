// The header of a sortable list: it draws its items itself, so that the sort
// column can carry a 3-D triangle pointing up (ascending) or down (descending).
#pragma once

#include "Controls.h"
#include "Subclass.h"

class CSortHeaderCtrl : public CSubclassedWindowT<CHeaderCtrl> {
 public:
  // Marks `column` as the sort column and repaints.
  void SetSortMark(int column, bool ascending);
  int SortColumn() const { return m_sortColumn; }
  bool Ascending() const { return m_ascending; }

  BEGIN_MSG_MAP(CSortHeaderCtrl)
    REFLECTED_MSG_WM_DRAWITEM(DrawItem)
  END_MSG_MAP(CSubclassedWindowT<CHeaderCtrl>)

 private:
  void DrawItem(DRAWITEMSTRUCT* item) const;
  void DrawSortMark(HDC dc, const RECT& area) const;

  int m_sortColumn = -1;
  bool m_ascending = true;
};
