#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "TreePaths.h"

namespace {

// ---- item paths -------------------------------------------------------------

struct PathCase {
  const char* what;
  std::vector<TreePathStep> steps;  // from the item up to its root item
  std::string path;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.what; }

TreePathStep Text(const char* text) { return {text, false, ""}; }
TreePathStep Record(const char* text, const char* remote) { return {text, true, remote}; }

const PathCase kPathCases[] = {
    {"no item", {}, ""},
    {"a drive", {Text("C:")}, "C:\\"},
    {"two folders below a drive", {Text("second"), Text("first"), Text("C:")}, "C:\\first\\second\\"},
    {"a double-byte name ending in 0x5C stays whole", {Text("\x95\x5c"), Text("D:")}, "D:\\\x95\x5c\\"},
    {"a share stops at its server's remote name",
     {Text("docs"), Text("share"), Record("server", "\\\\server"), Record("WORKGROUP", "WORKGROUP"),
      Text("\x83\x7d\x83\x43 \x83\x6c\x83\x62\x83\x67\x83\x8f\x81\x5b\x83\x4e")},
     "\\\\server\\share\\docs\\"},
    {"a container itself is its remote name", {Record("server", "\\\\server")}, "\\\\server\\"},
    {"the network root alone: texts only", {Text("net")}, "net\\"},
};

class ItemPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(ItemPathTest, WalksToTheRootOrTheNearestRecord) {
  EXPECT_EQ(BuildItemPath(GetParam().steps), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemPathTest, testing::ValuesIn(kPathCases));

// ---- splitting a path to open ----------------------------------------------

struct SplitCase {
  const char* what;
  std::string path;
  std::vector<std::string> components;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.what; }

const SplitCase kSplitCases[] = {
    {"drive root", "C:\\", {"C:"}},
    {"folders with a trailing backslash", "C:\\Work\\Docs\\", {"C:", "Work", "Docs"}},
    {"without a trailing backslash", "E:\\in", {"E:", "in"}},
    {"a double-byte character with trail byte 0x5C is no separator", "C:\\\x95\x5c\\\x83\x5cX",
     {"C:", "\x95\x5c", "\x83\x5cX"}},
    {"doubled backslashes give no empty component", "C:\\\\a", {"C:", "a"}},
    {"an empty first component opens nothing", "\\\\server\\share", {}},
    {"empty path", "", {}},
    {"no separator at all", "C:", {"C:"}},
};

class SplitOpenPathTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitOpenPathTest, SplitsAtCharacterStartingBackslashes) {
  EXPECT_EQ(SplitOpenPath(GetParam().path), GetParam().components);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitOpenPathTest, testing::ValuesIn(kSplitCases));

// ---- matching item texts ----------------------------------------------------

struct MatchCase {
  std::string a, b;
  bool same;
};

TEST(SameItemText, FoldsSingleByteLettersOnly) {
  const MatchCase cases[] = {
      {"C:", "c:", true},
      {"Program Files", "PROGRAM files", true},
      {"abc", "abd", false},
      {"abc", "ab", false},
      {"", "", true},
      // 0x83 0x41 and 0x83 0x61 are two different katakana: the trail byte is no letter.
      {"\x83\x41", "\x83\x61", false},
      {"\x83\x41x", "\x83\x41X", true},
      // Full-width letters are double-byte characters and keep their case.
      {"\x82\x60", "\x82\x81", false},
      {"[_]", "[_]", true},
      {"@", "`", false},
  };
  for (const MatchCase& c : cases) EXPECT_EQ(SameItemText(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// ---- drives -----------------------------------------------------------------

TEST(DriveItems, ShowsOnlyLettersOfTheSetWithTypesTwoToSix) {
  const std::map<std::string, unsigned> types = {{"A:\\", 2}, {"B:\\", 1}, {"C:\\", 3}, {"D:\\", 5}, {"E:\\", 0},
                                                 {"F:\\", 4}, {"G:\\", 6}, {"H:\\", 7}, {"Z:\\", 3}};
  const auto typeOf = [&](const std::string& root) {
    const auto found = types.find(root);
    return found == types.end() ? 1u : found->second;
  };
  const std::uint32_t everything = (1u << 26) - 1;
  std::vector<std::string> texts;
  std::vector<int> images;
  for (const DriveItem& drive : DriveItems(everything, typeOf)) {
    texts.push_back(drive.text);
    images.push_back(drive.image);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"A:", "C:", "D:", "F:", "G:", "Z:"}));
  EXPECT_EQ(images, (std::vector<int>{2, 3, 5, 4, 6, 3}));

  const std::uint32_t cAndD = (1u << 2) | (1u << 3) | (1u << 4);  // E: has type 0
  ASSERT_EQ(DriveItems(cAndD, typeOf).size(), 2u);
  EXPECT_EQ(DriveItems(cAndD, typeOf)[1].text, "D:");
  EXPECT_TRUE(DriveItems(0, typeOf).empty());
}

// ---- network entries ---------------------------------------------------------

struct NetworkCase {
  const char* what;
  bool underRoot;
  unsigned displayType;
  const char* remote;
  const char* comment;
  NetworkChild child;
};

void PrintTo(const NetworkCase& c, std::ostream* out) { *out << c.what; }

const NetworkCase kNetworkCases[] = {
    {"top level: display type 7 as container", true, 7, "Microsoft Windows Network", "",
     {true, "Microsoft Windows Network", 14, true}},
    {"top level: other display types are left out", true, 1, "WORKGROUP", "", {false, "WORKGROUP", 14, true}},
    {"a domain below a container", false, 1, "WORKGROUP", nullptr, {true, "WORKGROUP", 8, true}},
    {"a server loses both leading backslashes", false, 2, "\\\\server", "", {true, "server", 9, true}},
    {"only two backslashes are removed", false, 2, "\\\\\\odd", "", {true, "\\odd", 9, true}},
    {"one leading backslash", false, 2, "\\one", "", {true, "one", 9, true}},
    {"the comment stands in for an empty remote name", false, 6, "", "provider", {true, "provider", 13, true}},
    {"a null remote name too", false, 0, nullptr, "\\\\c", {true, "c", 7, true}},
    {"a share shows its share name without a record", false, 3, "\\\\server\\share", "",
     {true, "share", 10, false}},
    {"a share name after a double-byte character with trail byte 0x5C", false, 3, "\\\\\x95\x5c\\\x83\x5c", "",
     {true, "\x83\x5c", 10, false}},
    {"a share without a backslash keeps its whole name", false, 3, "lonely", "", {true, "lonely", 10, false}},
};

class NetworkEntryTest : public testing::TestWithParam<NetworkCase> {};

TEST_P(NetworkEntryTest, NamesAndPicturesTheEntry) {
  const NetworkCase& c = GetParam();
  const NetworkChild child = DescribeNetworkEntry(c.underRoot, c.displayType, c.remote, c.comment);
  EXPECT_EQ(child.inserted, c.child.inserted);
  EXPECT_EQ(child.text, c.child.text);
  if (child.inserted) {
    EXPECT_EQ(child.image, c.child.image);
    EXPECT_EQ(child.keepsRecord, c.child.keepsRecord);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkEntryTest, testing::ValuesIn(kNetworkCases));

TEST(ListShowsItem, FoldersDrivesAndSharesFillTheListNetworkItemsClearIt) {
  EXPECT_TRUE(ListShowsItem(false, false, 0));   // drive, folder or share (no record)
  EXPECT_FALSE(ListShowsItem(true, false, 0));   // the network root
  EXPECT_FALSE(ListShowsItem(false, true, 2));   // a server
  EXPECT_FALSE(ListShowsItem(false, true, 7));   // a top-level entry
  EXPECT_TRUE(ListShowsItem(false, true, 3));    // a record of a share
}

}  // namespace
