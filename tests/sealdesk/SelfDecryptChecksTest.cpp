#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "SelfDecryptChecks.h"
#include "resource.h"

namespace {

struct InputCase {
  const char* what;
  std::string name;
  std::string password;
  SelfDecryptInputFault fault;
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.what; }

const InputCase kInputCases[] = {
    {"a plain name and password", "report", "secret", SelfDecryptInputFault::None},
    {"a Japanese name", "\x95\xf1\x8d\x90", "secret", SelfDecryptInputFault::None},  // 報告
    // ソ is 0x83 0x5C: its second byte has the backslash's code.
    {"a double-byte character ending in 0x5C", "\x83\x5c\x83\x74\x83\x67", "pw", SelfDecryptInputFault::None},
    {"empty name", "", "secret", SelfDecryptInputFault::EmptyName},
    {"empty name wins over a bad password", "", "", SelfDecryptInputFault::EmptyName},
    {"full stop", "report.v2", "secret", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"backslash", "a\\b", "secret", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"slash", "a/b", "secret", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"colon", "a:b", "secret", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"comma", "a,b", "secret", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"semicolon", "a;b", "secret", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"asterisk", "a*", "secret", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"question mark", "a?", "secret", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"double quote", "\"a\"", "secret", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"less-than", "a<", "secret", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"greater-than", "a>", "secret", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"vertical bar", "a|b", "secret", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"a full stop after a double-byte character", "\x95\xf1.", "pw", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"bad name wins over a bad password", "a.b", "", SelfDecryptInputFault::ForbiddenNameCharacter},
    {"empty password", "report", "", SelfDecryptInputFault::BadPasswordLength},
    {"one-byte password", "report", "x", SelfDecryptInputFault::None},
    {"64-byte password", "report", std::string(64, 'p'), SelfDecryptInputFault::None},
    {"65-byte password", "report", std::string(65, 'p'), SelfDecryptInputFault::BadPasswordLength},
    // Bytes count, not characters: 33 double-byte characters are 66 bytes.
    {"33 double-byte characters", "report", [] {
       std::string s;
       for (int i = 0; i < 33; ++i) s += "\x82\xa0";
       return s;
     }(), SelfDecryptInputFault::BadPasswordLength},
};

class SelfDecryptInputTest : public testing::TestWithParam<InputCase> {};

TEST_P(SelfDecryptInputTest, FindsTheFirstFault) {
  EXPECT_EQ(CheckSelfDecryptInputs(GetParam().name, GetParam().password), GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelfDecryptInputTest, testing::ValuesIn(kInputCases));

TEST(SelfDecryptInputTest, EachFaultHasItsMessageAndEdit) {
  struct {
    SelfDecryptInputFault fault;
    unsigned message;
    bool nameEdit;
  } const cases[] = {
      {SelfDecryptInputFault::None, 0, false},
      {SelfDecryptInputFault::EmptyName, 110, true},
      {SelfDecryptInputFault::ForbiddenNameCharacter, 126, true},
      {SelfDecryptInputFault::BadPasswordLength, 111, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SelfDecryptInputMessage(c.fault), c.message) << static_cast<int>(c.fault);
    EXPECT_EQ(IsNameFault(c.fault), c.nameEdit) << static_cast<int>(c.fault);
  }
}

TEST(StoredNameTest, IsThePathBelowTheSourceFolder) {
  struct {
    const char* path;
    const char* stored;
  } const cases[] = {
      {"C:\\src\\a.txt", "a.txt"},
      {"C:\\src\\docs\\sub\\y.doc", "docs\\sub\\y.doc"},
      {"C:\\src\\\x95\xf1\\\x83\x5c.txt", "\x95\xf1\\\x83\x5c.txt"},
      {"D:\\elsewhere\\a.txt", "D:\\elsewhere\\a.txt"},  // not below it: left whole
  };
  for (const auto& c : cases) EXPECT_EQ(StoredNameOf(c.path, "C:\\src\\"), c.stored) << c.path;
}

TEST(ReferenceCompareTest, IgnoresTheCaseOfAsciiLettersOnly) {
  struct {
    const char* a;
    const char* b;
    bool same;
  } const cases[] = {
      {"MZ\x90Unsealer", "mz\x90UNSEALER", true},
      {"UNSEALER.EXE", "unsealer.exe", true},
      {"AZaz", "azAZ", true},
      {"@[`{", "`{@[", false},  // neighbours of the letters differ by 32 too, but are not letters
      {"\xc1", "\xe1", false},  // nor are bytes above 0x7F
      {"abc", "abd", false},
  };
  for (const auto& c : cases) {
    const std::size_t length = std::char_traits<char>::length(c.a);
    EXPECT_EQ(SameIgnoringAsciiCase(reinterpret_cast<const unsigned char*>(c.a),
                                    reinterpret_cast<const unsigned char*>(c.b), length),
              c.same)
        << c.a << " / " << c.b;
  }
}

TEST(ReferenceCompareTest, ComparesOnlyTheGivenLength) {
  const unsigned char a[] = {'M', 'Z', 1, 2};
  const unsigned char b[] = {'m', 'z', 9, 9};
  EXPECT_TRUE(SameIgnoringAsciiCase(a, b, 2));
  EXPECT_FALSE(SameIgnoringAsciiCase(a, b, 3));
  EXPECT_TRUE(SameIgnoringAsciiCase(a, b, 0));
}

}  // namespace
