#include "FileListRows.h"

#include <cinttypes>
#include <cstdio>

namespace {

// "名前,%d;サイズ,%d;種類,%d;更新日時,%d" in code page 932.
constexpr char kColumnFormat[] =
    "\x96\xBC\x91\x4F,%d;\x83\x54\x83\x43\x83\x59,%d;\x8E\xED\x97\xDE,%d;\x8D\x58\x90\x56\x93\xFA\x8E\x9E,%d";

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

std::string FileListColumnDefinition(int clientWidth) {
  const int unit = clientWidth / 12;
  char text[128];
  std::snprintf(text, sizeof text, kColumnFormat, 3 * unit, 2 * unit, 3 * unit, 4 * unit);
  return text;
}

std::vector<ListColumn> ParseColumnDefinition(const std::string& definition) {
  std::vector<ListColumn> columns;
  std::size_t position = 0;
  while (position < definition.size()) {
    const std::size_t comma = definition.find(',', position);
    if (comma == std::string::npos) break;
    std::size_t end = definition.find(';', comma + 1);
    if (end == std::string::npos) end = definition.size();
    ListColumn column;
    column.header = definition.substr(position, comma - position);
    column.width = static_cast<int>(LeadingNumber(definition.substr(comma + 1, end - comma - 1)));
    columns.push_back(column);
    position = end + 1;
  }
  return columns;
}

std::string SizeText(std::uint64_t size) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64 "KB", size / 1024 + 1);
  return text;
}

std::string DateText(const std::tm& localTime) {
  char text[32];
  if (std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &localTime) == 0) return {};
  return text;
}

const char* KindText(bool folder) {
  // "フォルダ" and "ファイル".
  return folder ? "\x83\x74\x83\x48\x83\x8B\x83\x5F" : "\x83\x74\x83\x40\x83\x43\x83\x8B";
}

std::uint64_t LeadingNumber(const std::string& text) {
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

int CompareFileRows(const FileRow& first, const FileRow& second, int column, bool ascending, TextCompare compare) {
  const FileRow& a = ascending ? first : second;
  const FileRow& b = ascending ? second : first;
  if (a.folder != b.folder) return a.folder ? -1 : 1;
  if (a.folder) {
    const int by = column == FileRow::kDateColumn ? FileRow::kDateColumn : FileRow::kNameColumn;
    return Sign(compare(a.texts[by].c_str(), b.texts[by].c_str()));
  }
  if (column == FileRow::kSizeColumn) {
    const std::uint64_t left = LeadingNumber(a.texts[column]);
    const std::uint64_t right = LeadingNumber(b.texts[column]);
    return left < right ? -1 : (left > right ? 1 : 0);
  }
  if (column < 0 || column >= FileRow::kColumnCount) return 0;
  return Sign(compare(a.texts[column].c_str(), b.texts[column].c_str()));
}
