#include "SortHeaderCtrl.h"

namespace {

// Selects a pen into a DC and puts the old one back, deleting the pen.
class CSelectedPen {
 public:
  CSelectedPen(HDC dc, COLORREF colour) : m_dc(dc), m_pen(CreatePen(PS_SOLID, 1, colour)) {
    m_old = SelectObject(dc, m_pen);
  }
  ~CSelectedPen() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_pen);
  }
  CSelectedPen(const CSelectedPen&) = delete;
  CSelectedPen& operator=(const CSelectedPen&) = delete;

 private:
  HDC m_dc;
  HPEN m_pen;
  HGDIOBJ m_old;
};

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

UINT TextAlignment(int format) {
  if (format & HDF_CENTER) return DT_CENTER;
  if (format & HDF_RIGHT) return DT_RIGHT;
  return DT_LEFT;
}

}  // namespace

void CSortHeaderCtrl::SetSortMark(int column, bool ascending) {
  m_sortColumn = column;
  m_ascending = ascending;
  SetItemFormat(column, ItemFormat(column) | HDF_OWNERDRAW);
  Invalidate();
}

void CSortHeaderCtrl::DrawItem(DRAWITEMSTRUCT* item) const {
  const HDC dc = item->hDC;
  const RECT& cell = item->rcItem;
  FillRect(dc, &cell, GetSysColorBrush(COLOR_BTNFACE));

  const int index = static_cast<int>(item->itemID);
  const int margin = (cell.bottom - cell.top) / 4;
  const bool sorted = index == m_sortColumn;
  RECT text = cell;
  text.left += margin;
  text.right -= sorted ? 4 * margin : margin;
  if (item->itemState & ODS_SELECTED) OffsetRect(&text, 1, 2);

  if (text.right > text.left) {
    const std::string label = ItemText(index);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(dc, label.c_str(), -1, &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | TextAlignment(ItemFormat(index)));
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
  }
  if (sorted) DrawSortMark(dc, RECT{cell.right - 3 * margin, cell.top, cell.right - margin, cell.bottom});
}

// A triangle 2m wide and m high centred in `area` (the last 3m of the item
// less the margin): lit edges in the highlight colour, shaded ones in the shadow colour.
void CSortHeaderCtrl::DrawSortMark(HDC dc, const RECT& area) const {
  const int width = area.right - area.left;
  if (width < 2) return;
  const int height = width / 2;
  const int top = (area.top + area.bottom - height) / 2;
  const int bottom = top + height;
  const int left = area.left;
  const int right = area.right;
  const int middle = (left + right) / 2;
  const COLORREF light = GetSysColor(COLOR_3DHILIGHT);
  const COLORREF shadow = GetSysColor(COLOR_3DSHADOW);
  if (m_ascending) {
    {
      CSelectedPen pen(dc, shadow);
      Line(dc, middle, top, left, bottom);
    }
    CSelectedPen pen(dc, light);
    Line(dc, left, bottom, right, bottom);
    Line(dc, right, bottom, middle, top);
  } else {
    {
      CSelectedPen pen(dc, shadow);
      Line(dc, right, top, left, top);
      Line(dc, left, top, middle, bottom);
    }
    CSelectedPen pen(dc, light);
    Line(dc, middle, bottom, right, top);
  }
}
