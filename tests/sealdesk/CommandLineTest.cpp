#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

struct FreeBlock {
  void operator()(char** block) const { std::free(block); }
};

std::vector<std::string> Split(const std::string& line) {
  int count = -1;
  std::unique_ptr<char*, FreeBlock> arguments(SplitCommandLine(line.c_str(), &count));
  EXPECT_NE(arguments, nullptr);
  std::vector<std::string> result;
  for (int i = 0; i < count; ++i) result.emplace_back(arguments.get()[i]);
  EXPECT_EQ(arguments.get()[count], nullptr) << "the vector ends with a null pointer";
  return result;
}

struct SplitCase {
  const char* what;
  std::string line;
  std::vector<std::string> arguments;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.what; }

class CommandLineSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, YieldsTheArguments) {
  EXPECT_EQ(Split(GetParam().line), GetParam().arguments) << GetParam().what;
}

// "\x95\x5c" is a code page 932 character whose second byte is a backslash;
// "\x83\x22" is not a real character but shows that a quote byte after a lead
// byte still counts as a quote: splitting is by byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    testing::Values(SplitCase{"quoted program path with blanks",
                              R"("C:\Program Files\Tessaly\Sealdesk.exe" /C)",
                              {R"(C:\Program Files\Tessaly\Sealdesk.exe)", "/C"}},
                    SplitCase{"quoted folder keeps its final backslash",
                              R"(Sealdesk.exe /D "C:\My Files\" a.txt)",
                              {"Sealdesk.exe", "/D", R"(C:\My Files\)", "a.txt"}},
                    SplitCase{"a backslash before a quote escapes nothing", R"(x "a\" b)", {"x", R"(a\)", "b"}},
                    SplitCase{"quote in the middle continues the argument", R"(x a"b c"d)", {"x", "ab cd"}},
                    SplitCase{"empty quoted argument", R"(x "" y)", {"x", "", "y"}},
                    SplitCase{"empty quoted argument at the end", R"(x "")", {"x", ""}},
                    SplitCase{"two empty quoted arguments", R"("" "")", {"", ""}},
                    SplitCase{"unclosed quote runs to the end", R"(x "a b)", {"x", "a b"}},
                    SplitCase{"tabs, carriage returns and line feeds separate",
                              "p\t/C\r\nfolder \t name",
                              {"p", "/C", "folder", "name"}},
                    SplitCase{"leading and trailing separators", "  p  /E  ", {"p", "/E"}},
                    SplitCase{"only the program path", "Sealdesk.exe", {"Sealdesk.exe"}},
                    SplitCase{"empty line", "", {}}, SplitCase{"only separators", " \t ", {}},
                    SplitCase{"code page 932 trail byte 0x5C is an ordinary byte",
                              "p /C \"C:\\\x95\x5c\\\" \x95\x5c.txt",
                              {"p", "/C", "C:\\\x95\x5c\\", "\x95\x5c.txt"}},
                    SplitCase{"a quote byte after a lead byte is a quote",
                              "p \x83\"a b\"",
                              {"p",
                               "\x83"
                               "a b"}}));

TEST(CommandLineSplitBlock, HoldsTheMostArgumentsALineCanHave) {
  // One-byte arguments and empty quoted ones fill the pointer array exactly;
  // AddressSanitizer catches any write past the block.
  for (const std::string& line : {std::string("a b c d e f g"), std::string("\"\" \"\" \"\""), std::string("a"),
                                  std::string("\"\""), std::string(" a"), std::string("a ")}) {
    const std::vector<std::string> arguments = Split(line);
    EXPECT_FALSE(arguments.empty()) << line;
  }
  EXPECT_EQ(Split("a b c d e f g").size(), 7u);
  EXPECT_EQ(Split("\"\" \"\" \"\"").size(), 3u);
}

struct OptionCase {
  std::vector<std::string> arguments;
  bool accepted;
  SealMode mode;
  bool preset;
};

void PrintTo(const OptionCase& c, std::ostream* out) {
  for (const std::string& argument : c.arguments) *out << '[' << argument << ']';
}

class StartOptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(StartOptionsTest, ReadsModeAndPreset) {
  std::vector<char*> pointers;
  std::vector<std::string> storage = GetParam().arguments;
  for (std::string& argument : storage) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const auto options = ReadStartOptions(static_cast<int>(storage.size()), pointers.data());
  ASSERT_EQ(options.has_value(), GetParam().accepted);
  if (options) {
    EXPECT_EQ(options->mode, GetParam().mode);
    EXPECT_EQ(options->preset, GetParam().preset);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartOptionsTest,
                         testing::Values(OptionCase{{"p", "/C"}, true, SealMode::Encrypt, false},
                                         OptionCase{{"p", "/D"}, true, SealMode::Decrypt, false},
                                         OptionCase{{"p", "/E"}, true, SealMode::SelfDecrypt, false},
                                         OptionCase{{"p", "/c"}, true, SealMode::Encrypt, false},
                                         OptionCase{{"p", "/d", "C:\\"}, true, SealMode::Decrypt, true},
                                         OptionCase{
                                             {"p", "/e", "C:\\data", "a.txt", "b"}, true, SealMode::SelfDecrypt, true},
                                         OptionCase{{"p", "/C", ""}, true, SealMode::Encrypt, true},
                                         OptionCase{{"p"}, false, SealMode::Encrypt, false},
                                         OptionCase{{"p", "/x"}, false, SealMode::Encrypt, false},
                                         OptionCase{{"p", "/X", "C:\\"}, false, SealMode::Encrypt, false},
                                         OptionCase{{"p", "C"}, false, SealMode::Encrypt, false},
                                         OptionCase{{"p", "/CD"}, false, SealMode::Encrypt, false},
                                         OptionCase{{"p", "/"}, false, SealMode::Encrypt, false},
                                         OptionCase{{"p", ""}, false, SealMode::Encrypt, false},
                                         OptionCase{{"p", "-C"}, false, SealMode::Encrypt, false}));

TEST(StartOptionsTest, NoVectorIsRefused) { EXPECT_FALSE(ReadStartOptions(0, nullptr).has_value()); }

}  // namespace
