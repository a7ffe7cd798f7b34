#include "SortListCtrl.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <numeric>
#include <utility>

namespace {

constexpr char kWidthSection[] = "FileListCtrls";

}  // namespace

bool CSortListCtrl::Subclass(HWND hwnd) {
  if (!CSubclassedWindowT<CListViewCtrl>::Subclass(hwnd)) return false;
  return m_header.Subclass(Header());
}

void CSortListCtrl::InsertColumns(const std::string& definition) const {
  int index = 0;
  for (const ListColumn& column : ParseColumnDefinition(definition)) {
    InsertColumn(index, column.header.c_str(), index == 0 ? LVCFMT_RIGHT : LVCFMT_LEFT, column.width);
    ++index;
  }
}

void CSortListCtrl::ShowRows(std::vector<FileRow> rows, int column, bool ascending) {
  Clear();
  m_rows = std::move(rows);
  Sort(column, ascending);
}

void CSortListCtrl::Clear() {
  m_rows.clear();
  if (m_hWnd) SetItemCount(0);
}

void CSortListCtrl::Sort(int column, bool ascending) {
  m_sortColumn = column;
  m_ascending = ascending;
  m_header.SetSortMark(column, ascending);

  // A virtual list keeps its selection by index: carry it over to the new places.
  std::vector<std::size_t> order(m_rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return CompareFileRows(m_rows[a], m_rows[b], column, ascending, lstrcmpA) < 0;
  });
  std::vector<int> placeOf(m_rows.size());
  std::vector<FileRow> sorted;
  sorted.reserve(m_rows.size());
  for (std::size_t place = 0; place < order.size(); ++place) {
    placeOf[order[place]] = static_cast<int>(place);
    sorted.push_back(std::move(m_rows[order[place]]));
  }
  std::vector<int> selected;
  for (int index = NextSelected(); index >= 0 && static_cast<std::size_t>(index) < placeOf.size();
       index = NextSelected(index))
    selected.push_back(placeOf[static_cast<std::size_t>(index)]);
  m_rows = std::move(sorted);
  SetItemCount(static_cast<int>(m_rows.size()));
  ClearSelection();
  for (const int index : selected) Select(index);
  Invalidate();
}

const FileRow* CSortListCtrl::Row(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_rows.size()) return nullptr;
  return &m_rows[static_cast<std::size_t>(index)];
}

LRESULT CSortListCtrl::OnColumnClick(NMHDR* header) {
  const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
  Sort(column, column == m_sortColumn ? !m_ascending : true);
  return 0;
}

LRESULT CSortListCtrl::OnGetDisplayInfo(NMHDR* header) {
  LVITEMA& item = reinterpret_cast<NMLVDISPINFOA*>(header)->item;
  const FileRow* row = Row(item.iItem);
  if (!row || item.iSubItem < 0 || item.iSubItem >= FileRow::kColumnCount) return 0;
  if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
    lstrcpynA(item.pszText, row->texts[static_cast<std::size_t>(item.iSubItem)].c_str(), item.cchTextMax);
  if (item.mask & LVIF_IMAGE) item.iImage = row->image;
  return 0;
}

LRESULT CSortListCtrl::OnGetDisplayInfoWide(NMHDR* header) {
  LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
  const FileRow* row = Row(item.iItem);
  if (!row || item.iSubItem < 0 || item.iSubItem >= FileRow::kColumnCount) return 0;
  if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
    const std::string& text = row->texts[static_cast<std::size_t>(item.iSubItem)];
    if (MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, item.pszText, item.cchTextMax) == 0) item.pszText[0] = L'\0';
    item.pszText[item.cchTextMax - 1] = L'\0';
  }
  if (item.mask & LVIF_IMAGE) item.iImage = row->image;
  return 0;
}

LRESULT CSortListCtrl::OnFindItem(NMHDR* header) {
  const auto* find = reinterpret_cast<NMLVFINDITEMA*>(header);
  if (!(find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->lvfi.psz) return -1;
  return FindRow(find->lvfi.psz, (find->lvfi.flags & LVFI_PARTIAL) != 0, find->iStart,
                 (find->lvfi.flags & LVFI_WRAP) != 0);
}

LRESULT CSortListCtrl::OnFindItemWide(NMHDR* header) {
  const auto* find = reinterpret_cast<NMLVFINDITEMW*>(header);
  if (!(find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->lvfi.psz) return -1;
  char text[MAX_PATH * 2] = {};
  if (WideCharToMultiByte(CP_ACP, 0, find->lvfi.psz, -1, text, sizeof text, nullptr, nullptr) == 0) return -1;
  return FindRow(text, (find->lvfi.flags & LVFI_PARTIAL) != 0, find->iStart, (find->lvfi.flags & LVFI_WRAP) != 0);
}

int CSortListCtrl::FindRow(const std::string& text, bool partial, int start, bool wrap) const {
  const int count = static_cast<int>(m_rows.size());
  if (count == 0) return -1;
  if (start < 0) start = 0;
  if (start >= count) {
    if (!wrap) return -1;
    start = 0;
  }
  const int length = partial ? static_cast<int>(text.size()) : -1;
  const int steps = wrap ? count : count - start;
  for (int step = 0; step < steps; ++step) {
    const int index = (start + step) % count;
    const std::string& name = m_rows[static_cast<std::size_t>(index)].texts[FileRow::kNameColumn];
    const int nameLength = partial ? std::min(length, static_cast<int>(name.size())) : -1;
    if (partial && nameLength < length) continue;
    if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name.c_str(), nameLength, text.c_str(), length) ==
        CSTR_EQUAL)
      return index;
  }
  return -1;
}

void CSortListCtrl::SaveWidths(const CProfile& profile) const {
  if (!m_hWnd) return;
  const std::int32_t count = m_header.ItemCount();
  std::vector<BYTE> bytes(sizeof count * (1 + count));
  std::memcpy(bytes.data(), &count, sizeof count);
  for (std::int32_t column = 0; column < count; ++column) {
    const std::int32_t width = ColumnWidth(column);
    std::memcpy(bytes.data() + sizeof count * (1 + column), &width, sizeof width);
  }
  char entry[16];
  std::snprintf(entry, sizeof entry, "%d", ControlId());
  profile.WriteBinary(kWidthSection, entry, bytes);
}

void CSortListCtrl::RestoreWidths(const CProfile& profile) const {
  char entry[16];
  std::snprintf(entry, sizeof entry, "%d", ControlId());
  const std::vector<BYTE> bytes = profile.ReadBinary(kWidthSection, entry);
  std::int32_t count = 0;
  if (bytes.size() < sizeof count) return;
  std::memcpy(&count, bytes.data(), sizeof count);
  if (count != m_header.ItemCount() || bytes.size() < sizeof count * (1 + static_cast<std::size_t>(count))) return;
  for (std::int32_t column = 0; column < count; ++column) {
    std::int32_t width = 0;
    std::memcpy(&width, bytes.data() + sizeof count * (1 + column), sizeof width);
    SetColumnWidth(column, width);
  }
}
