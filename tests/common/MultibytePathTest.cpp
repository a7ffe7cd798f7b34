// The same table runs natively (built-in code page 932 lead bytes) and under
// Wine (the system's lead-byte test with code page 932); both must agree.
#include "MultibytePath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// "表" is 0x95 0x5C and "ソ" is 0x83 0x5C in code page 932: their second byte
// is the backslash's code.
#define HYOU "\x95\x5C"
#define SO "\x83\x5C"

struct SeparatorCase {
  const char* what;
  const char* text;
  std::optional<std::size_t> next;  // offset FindNextSeparator returns
  std::optional<std::size_t> last;  // offset FindLastSeparator returns
};

const SeparatorCase kCases[] = {
    {"empty string", "", std::nullopt, std::nullopt},
    {"no backslash", "report.exe", std::nullopt, std::nullopt},
    {"single backslash", "\\", 0, 0},
    {"drive path", "C:\\Data\\report.exe", 2, 7},
    {"folder path rest", "Data\\report.exe", 4, 4},
    {"trailing backslash", "C:\\Data\\", 2, 7},
    {"folder ending in 0x5C second byte", "C:\\Data\\" HYOU, 2, 7},
    {"only a 0x5C second byte", SO, std::nullopt, std::nullopt},
    {"0x5C second byte then real backslash", "C:\\" SO "\\x", 2, 5},
    {"two double-byte characters before a name", HYOU SO "\\a", 4, 4},
    {"network path", "\\\\server\\share\\f", 0, 14},
    {"single-byte katakana is not a lead byte", "\xB1\\x", 1, 1},
};

class SeparatorTest : public testing::TestWithParam<SeparatorCase> {};

std::optional<std::size_t> OffsetOf(const char* found, const char* text) {
  if (!found) return std::nullopt;
  return static_cast<std::size_t>(found - text);
}

TEST_P(SeparatorTest, FindsOnlyBackslashesThatStartACharacter) {
  const SeparatorCase& c = GetParam();
  EXPECT_EQ(OffsetOf(FindNextSeparator(c.text, '\\'), c.text), c.next) << c.what;
  EXPECT_EQ(OffsetOf(FindLastSeparator(c.text, '\\'), c.text), c.last) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, SeparatorTest, testing::ValuesIn(kCases));

TEST(MultibytePath, SearchOnFromTheMiddleTakesTheRestAsANewString) {
  const char* path = "C:\\Data\\report.exe";
  const char* first = FindNextSeparator(path, '\\');
  ASSERT_NE(first, nullptr);
  const char* second = FindNextSeparator(first + 1, '\\');
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::string(first + 1, second), "Data");
}

TEST(MultibytePath, IsMidCharacterMarksSecondBytesOnly) {
  const char text[] = "a" HYOU "b";
  EXPECT_FALSE(IsMidCharacter(text, 0));
  EXPECT_FALSE(IsMidCharacter(text, 1));
  EXPECT_TRUE(IsMidCharacter(text, 2));
  EXPECT_FALSE(IsMidCharacter(text, 3));
}

TEST(MultibytePath, LeadBytesAreThoseOfCodePage932) {
  for (int c = 0; c < 256; ++c) {
    const bool expected = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    EXPECT_EQ(IsLeadByte(static_cast<unsigned char>(c)), expected) << "byte " << c;
  }
}

}  // namespace
