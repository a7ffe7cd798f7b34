#include "UnsealPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "表" is 0x95 0x5C in code page 932: its second byte is the backslash's code.
#define HYOU "\x95\x5C"

struct OutputCase {
  const char* program;
  const char* folder;
};

class OutputFolderTest : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputFolderTest, IsTheProgramsFolderAndNameWithoutExtension) {
  EXPECT_EQ(OutputFolderFor(GetParam().program), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Table, OutputFolderTest,
                         testing::Values(OutputCase{"C:\\Data\\report.exe", "C:\\Data\\report\\"},
                                         OutputCase{"C:\\Data\\report", "C:\\Data\\report\\"},
                                         OutputCase{"C:\\Data.v2\\report", "C:\\Data.v2\\report\\"},
                                         OutputCase{"C:\\Data\\report.v2.exe", "C:\\Data\\report.v2\\"},
                                         OutputCase{"C:\\" HYOU "\\a.exe", "C:\\" HYOU "\\a\\"},
                                         OutputCase{"C:\\Data\\" HYOU ".exe", "C:\\Data\\" HYOU "\\"},
                                         OutputCase{"report.exe", "report\\"},
                                         OutputCase{"C:\\Data\\.exe", ""},
                                         OutputCase{"C:\\Data\\con.exe", ""}));

struct NameCase {
  const char* name;
  bool bare;
};

class BareFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(BareFileNameTest, OnlyNamesThatStayInTheirFolder) {
  EXPECT_EQ(IsBareFileName(GetParam().name), GetParam().bare) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Table, BareFileNameTest,
                         testing::Values(NameCase{"report.CAB", true}, NameCase{HYOU ".CAB", true},
                                         NameCase{"", false}, NameCase{".", false}, NameCase{"..", false},
                                         NameCase{"..\\evil.CAB", false}, NameCase{"sub\\a.CAB", false},
                                         NameCase{"sub/a.CAB", false}, NameCase{"C:a.CAB", false},
                                         NameCase{"\\a.CAB", false}, NameCase{"COM1.CAB", false},
                                         NameCase{"aux", false}));

TEST(UnsealPaths, PayloadFileCarriesTheProcessId) {
  EXPECT_EQ(PayloadFilePath("C:\\Temp\\TSV4TMP\\", 4242), "C:\\Temp\\TSV4TMP\\filedecode.tmp4242");
}

}  // namespace
