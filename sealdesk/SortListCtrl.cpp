#include "SortListCtrl.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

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

void CSortListCtrl::AddRow(const FileRow& row, int image) {
  const int index = InsertItem(ItemCount(), row.texts[0].c_str(), image);
  if (index < 0) return;
  for (int column = 1; column < FileRow::kColumnCount; ++column) SetItemText(index, column, row.texts[column].c_str());
  m_rows.push_back(std::make_unique<FileRow>(row));
  SetItemData(index, reinterpret_cast<LPARAM>(m_rows.back().get()));
}

void CSortListCtrl::Clear() {
  if (m_hWnd) DeleteAllItems();
  m_rows.clear();
}

void CSortListCtrl::Sort(int column, bool ascending) {
  m_sortColumn = column;
  m_ascending = ascending;
  m_header.SetSortMark(column, ascending);
  SortItems(CompareRows, reinterpret_cast<LPARAM>(this));
}

const FileRow* CSortListCtrl::Row(int index) const {
  if (index < 0 || index >= ItemCount()) return nullptr;
  return reinterpret_cast<const FileRow*>(ItemData(index));
}

int CALLBACK CSortListCtrl::CompareRows(LPARAM first, LPARAM second, LPARAM context) {
  const auto* list = reinterpret_cast<const CSortListCtrl*>(context);
  const auto* a = reinterpret_cast<const FileRow*>(first);
  const auto* b = reinterpret_cast<const FileRow*>(second);
  if (!a || !b) return 0;
  return CompareFileRows(*a, *b, list->m_sortColumn, list->m_ascending, lstrcmpA);
}

LRESULT CSortListCtrl::OnColumnClick(NMHDR* header) {
  const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
  Sort(column, column == m_sortColumn ? !m_ascending : true);
  return 0;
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
