#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StartingFolders.h"

namespace {

using Side = FolderSide;

struct StartCase {
  const char* what;
  SealMode mode;
  std::vector<std::string> arguments;  // argument 0 is the program
  const char* currentDirectory;        // nullptr: could not be read
  std::vector<FolderOpening> openings;
  std::optional<Side> selectingList;
  std::vector<std::string> names;
};

const StartCase kCases[] = {
    {"no preset: plain then sealed at the drive root", SealMode::Encrypt, {"S.exe", "/C"}, "C:\\Work\\Docs",
     {{Side::Plain, "C:\\"}, {Side::Sealed, "C:\\"}}, std::nullopt, {}},
    {"no preset in decrypt mode: the same order", SealMode::Decrypt, {"S.exe", "/D"}, "D:\\",
     {{Side::Plain, "D:\\"}, {Side::Sealed, "D:\\"}}, std::nullopt, {}},
    {"network current directory opens nothing", SealMode::Encrypt, {"S.exe", "/C"}, "\\\\server\\share\\dir",
     {}, std::nullopt, {}},
    {"unreadable current directory opens nothing", SealMode::SelfDecrypt, {"S.exe", "/E"}, nullptr, {},
     std::nullopt, {}},
    {"empty current directory opens nothing", SealMode::Encrypt, {"S.exe", "/C"}, "", {}, std::nullopt, {}},
    {"preset encrypt: plain side opens the folder, sealed side the drive", SealMode::Encrypt,
     {"S.exe", "/C", "E:\\in\\", "a.txt", "b"}, "C:\\x",
     {{Side::Plain, "E:\\in\\"}, {Side::Sealed, "C:\\"}}, Side::Plain, {"a.txt", "b"}},
    {"preset self-decrypt works like encrypt", SealMode::SelfDecrypt, {"S.exe", "/E", "E:\\in"}, "C:\\",
     {{Side::Plain, "E:\\in"}, {Side::Sealed, "C:\\"}}, Side::Plain, {}},
    {"preset decrypt: sealed side opens the folder, plain side the drive", SealMode::Decrypt,
     {"S.exe", "/D", "F:\\sealed", "x.doc"}, "C:\\Users",
     {{Side::Sealed, "F:\\sealed"}, {Side::Plain, "C:\\"}}, Side::Sealed, {"x.doc"}},
    {"preset on a network current directory: only the folder", SealMode::Decrypt, {"S.exe", "/D", "F:\\s"},
     "\\\\srv\\share", {{Side::Sealed, "F:\\s"}}, Side::Sealed, {}},
    {"empty names are left out", SealMode::Encrypt, {"S.exe", "/C", "E:\\", "", "kept", ""}, "C:\\",
     {{Side::Plain, "E:\\"}, {Side::Sealed, "C:\\"}}, Side::Plain, {"kept"}},
    {"a double-byte folder is passed through unchanged", SealMode::Encrypt,
     {"S.exe", "/C", "C:\\\x95\x5c\\", "\x83\x5c"}, "C:\\",
     {{Side::Plain, "C:\\\x95\x5c\\"}, {Side::Sealed, "C:\\"}}, Side::Plain, {"\x83\x5c"}},
};

class StartingFoldersTest : public testing::TestWithParam<StartCase> {};

TEST_P(StartingFoldersTest, DecidesTreesAndSelection) {
  const StartCase& c = GetParam();
  std::vector<char*> vector;
  std::vector<std::string> storage = c.arguments;
  for (std::string& argument : storage) vector.push_back(argument.data());
  vector.push_back(nullptr);
  const int count = static_cast<int>(storage.size());

  const StartingFolders result = DecideStartingFolders(c.mode, count >= 3, count, vector.data(), c.currentDirectory);
  EXPECT_EQ(result.openings, c.openings) << c.what;
  EXPECT_EQ(result.selectingList, c.selectingList) << c.what;
  EXPECT_EQ(result.names, c.names) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, StartingFoldersTest, testing::ValuesIn(kCases));

TEST(DriveRootOf, KeepsAtMostThreeCharacters) {
  EXPECT_EQ(DriveRootOf("C:\\Windows\\system32"), std::optional<std::string>("C:\\"));
  EXPECT_EQ(DriveRootOf("C:"), std::optional<std::string>("C:"));
  EXPECT_EQ(DriveRootOf("\\\\server\\share"), std::nullopt);
}

}  // namespace
