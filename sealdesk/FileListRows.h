// What a file list shows, without a window: its columns, the texts of a row
// and the order of two rows. The list control draws these; here they are
// computed so that they build and are tested natively too.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// One column of a report list: its header text and width in pixels.
struct ListColumn {
  std::string header;
  int width = 0;
};

// The column set of a file list whose client area is `clientWidth` pixels
// wide, as a definition string "header,width;header,width;...".
std::string FileListColumnDefinition(int clientWidth);
// Splits a definition string into its columns: each header runs up to a
// comma, its width up to the next semicolon or the end.
std::vector<ListColumn> ParseColumnDefinition(const std::string& definition);

// The size column's text: kilobytes, rounded up by one whole kilobyte
// ("1KB" for an empty file, "2KB" for 1,024 bytes).
std::string SizeText(std::uint64_t size);
// The date column's text of a local time, "YYYY/MM/DD hh:mm".
std::string DateText(const std::tm& localTime);
// The kind column's texts (code page 932).
const char* KindText(bool folder);

// The texts of one row (name, size, kind, date) and whether it is a folder.
struct FileRow {
  static constexpr int kColumnCount = 4;
  static constexpr int kNameColumn = 0;
  static constexpr int kSizeColumn = 1;
  static constexpr int kDateColumn = 3;
  std::array<std::string, kColumnCount> texts;
  bool folder = false;
  int image = 0;  // index in the lists' image list
};

// A case-sensitive string comparison returning <0, 0 or >0 (lstrcmpA on Windows).
using TextCompare = int (*)(const char*, const char*);

// The number the size text starts with ("12KB" -> 12); 0 when there is none.
std::uint64_t LeadingNumber(const std::string& text);

// -1, 0 or 1: how `first` orders against `second` when the list is sorted by
// `column`. Folders come before files; folders sort by date when the date
// column is chosen and by name otherwise; the size column sorts files by
// number. A descending sort reverses the whole order, folders included.
int CompareFileRows(const FileRow& first, const FileRow& second, int column, bool ascending, TextCompare compare);
