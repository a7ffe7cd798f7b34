#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "FileListRows.h"

namespace {

// Headers in code page 932: 名前, サイズ, 種類, 更新日時.
const std::string kName = "\x96\xBC\x91\x4F";
const std::string kSize = "\x83\x54\x83\x43\x83\x59";
const std::string kKind = "\x8E\xED\x97\xDE";
const std::string kDate = "\x8D\x58\x90\x56\x93\xFA\x8E\x9E";

struct WidthCase {
  int clientWidth;
  std::vector<int> widths;
};

TEST(FileListColumns, DefinitionSplitsTheWidthInTwelfths) {
  const WidthCase cases[] = {
      {600, {150, 100, 150, 200}},
      {611, {150, 100, 150, 200}},  // the unit is the integer twelfth
      {12, {3, 2, 3, 4}},
      {0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clientWidth);
    const std::vector<ListColumn> columns = ParseColumnDefinition(FileListColumnDefinition(c.clientWidth));
    ASSERT_EQ(columns.size(), 4u);
    const std::string headers[] = {kName, kSize, kKind, kDate};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(columns[i].header, headers[i]);
      EXPECT_EQ(columns[i].width, c.widths[i]);
    }
  }
  EXPECT_EQ(FileListColumnDefinition(120), kName + ",30;" + kSize + ",20;" + kKind + ",30;" + kDate + ",40");
}

TEST(FileListColumns, ParsingTakesHeaderUpToCommaAndWidthUpToSemicolon) {
  struct Case {
    const char* definition;
    std::vector<std::pair<std::string, int>> columns;
  };
  const Case cases[] = {
      {"A,10;B,20", {{"A", 10}, {"B", 20}}},
      {"A,10;", {{"A", 10}}},
      {"One column,7", {{"One column", 7}}},
      {",5;X,", {{"", 5}, {"X", 0}}},
      {"", {}},
      {"no comma", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.definition);
    const std::vector<ListColumn> columns = ParseColumnDefinition(c.definition);
    ASSERT_EQ(columns.size(), c.columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i].header, c.columns[i].first);
      EXPECT_EQ(columns[i].width, c.columns[i].second);
    }
  }
}

TEST(FileListTexts, SizeIsWholeKilobytesPlusOne) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "1KB"},
      {1, "1KB"},
      {1023, "1KB"},
      {1024, "2KB"},
      {5ull << 30, "5242881KB"},            // 5 GiB: the whole size, not its lower 32 bits
      {UINT64_MAX, "18014398509481984KB"},  // no overflow at the top
  };
  for (const auto& [size, text] : cases) EXPECT_EQ(SizeText(size), text) << size;
}

TEST(FileListTexts, DateIsYearMonthDayHoursMinutes) {
  std::tm time{};
  time.tm_year = 2026 - 1900;
  time.tm_mon = 0;
  time.tm_mday = 5;
  time.tm_hour = 7;
  time.tm_min = 3;
  time.tm_sec = 59;
  EXPECT_EQ(DateText(time), "2026/01/05 07:03");
  time.tm_mon = 11;
  time.tm_mday = 31;
  time.tm_hour = 23;
  time.tm_min = 59;
  EXPECT_EQ(DateText(time), "2026/12/31 23:59");
}

TEST(FileListTexts, KindTextsAreFolderAndFile) {
  EXPECT_STREQ(KindText(true), "\x83\x74\x83\x48\x83\x8B\x83\x5F");
  EXPECT_STREQ(KindText(false), "\x83\x74\x83\x40\x83\x43\x83\x8B");
}

TEST(FileListTexts, LeadingNumberStopsAtTheFirstNonDigit) {
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"12KB", 12}, {"0KB", 0}, {"KB", 0}, {"", 0}, {"5242881KB", 5242881}, {"18014398509481984KB", 18014398509481984ull},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(LeadingNumber(text), value) << text;
}

// Stands in for lstrcmpA: a plain byte comparison.
int ByteCompare(const char* a, const char* b) { return std::strcmp(a, b) * 7; }

FileRow Folder(const char* name, const char* date) { return {{name, "", KindText(true), date}, true}; }
FileRow File(const char* name, const char* size, const char* date) { return {{name, size, KindText(false), date}, false}; }

std::vector<std::string> SortedNames(std::vector<FileRow> rows, int column, bool ascending) {
  std::stable_sort(rows.begin(), rows.end(), [&](const FileRow& a, const FileRow& b) {
    return CompareFileRows(a, b, column, ascending, ByteCompare) < 0;
  });
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.texts[0]);
  return names;
}

const std::vector<FileRow> kRows = {
    File("b.txt", "12KB", "2026/03/01 10:00"),
    Folder("zdir", "2025/01/01 00:00"),
    File("a.txt", "9KB", "2026/01/01 10:00"),
    File("c.txt", "100KB", "2024/12/31 23:59"),
    Folder("adir", "2026/06/01 00:00"),
};

TEST(FileListOrder, FoldersFirstThenByTheColumn) {
  struct Case {
    const char* what;
    int column;
    bool ascending;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"by name", 0, true, {"adir", "zdir", "a.txt", "b.txt", "c.txt"}},
      {"by name, descending: everything reversed", 0, false, {"c.txt", "b.txt", "a.txt", "zdir", "adir"}},
      {"by size: files by number, folders by name", 1, true, {"adir", "zdir", "a.txt", "b.txt", "c.txt"}},
      {"by size, descending: folders last", 1, false, {"c.txt", "b.txt", "a.txt", "zdir", "adir"}},
      {"by kind: folders by name, files all equal", 2, true, {"adir", "zdir", "b.txt", "a.txt", "c.txt"}},
      {"by date: folders by date too", 3, true, {"zdir", "adir", "c.txt", "a.txt", "b.txt"}},
      {"by date, descending", 3, false, {"b.txt", "a.txt", "c.txt", "adir", "zdir"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SortedNames(kRows, c.column, c.ascending), c.names);
  }
}

TEST(FileListOrder, ResultsAreReducedToSignsAndEqualSizesCompareEqual) {
  const FileRow small = File("x", "12KB", "");
  const FileRow sameSize = File("y", "12KB", "");
  const FileRow big = File("z", "100KB", "");
  EXPECT_EQ(CompareFileRows(small, sameSize, 1, true, ByteCompare), 0);
  EXPECT_EQ(CompareFileRows(small, big, 1, true, ByteCompare), -1);  // 12 < 100 although "12" > "100" as text
  EXPECT_EQ(CompareFileRows(big, small, 1, false, ByteCompare), -1);
  EXPECT_EQ(CompareFileRows(small, sameSize, 0, true, ByteCompare), -1);  // the stand-in's -7 becomes -1
  EXPECT_EQ(CompareFileRows(sameSize, small, 0, true, ByteCompare), 1);
  EXPECT_EQ(CompareFileRows(Folder("d", ""), small, 1, true, ByteCompare), -1);
  EXPECT_EQ(CompareFileRows(Folder("d", ""), small, 1, false, ByteCompare), 1);
}

}  // namespace
