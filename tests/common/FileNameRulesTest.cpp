#include "FileNameRules.h"

#include <gtest/gtest.h>

namespace {

struct DeviceCase {
  const char* name;
  bool device;
};

class DeviceNameTest : public testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceNameTest, ReservedNamesInAnyCaseWithExtensionDotsOrBlanks) {
  EXPECT_EQ(IsDeviceName(GetParam().name), GetParam().device) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceNameTest,
    testing::Values(DeviceCase{"CON", true}, DeviceCase{"prn", true}, DeviceCase{"Aux", true},
                    DeviceCase{"nul", true}, DeviceCase{"COM1", true}, DeviceCase{"com9", true},
                    DeviceCase{"LPT1", true}, DeviceCase{"lpt9", true}, DeviceCase{"CONIN$", true},
                    DeviceCase{"conout$", true}, DeviceCase{"aux.txt", true}, DeviceCase{"COM1.CAB", true},
                    DeviceCase{"nul.tar.gz", true}, DeviceCase{"CON.", true}, DeviceCase{"con...", true},
                    DeviceCase{"CON ", true}, DeviceCase{"con .txt", true}, DeviceCase{"AUX  . ", true},
                    // Not devices: other numbers, longer or shorter names, a device name inside a name.
                    DeviceCase{"COM0", false}, DeviceCase{"COM10", false}, DeviceCase{"LPT", false},
                    DeviceCase{"CONSOLE", false}, DeviceCase{"icon", false}, DeviceCase{"con_1.txt", false},
                    DeviceCase{"my.con", false}, DeviceCase{" CON", false}, DeviceCase{"", false},
                    DeviceCase{"report.CAB", false}));

struct PathCase {
  const char* path;
  bool device;
};

class DeviceComponentTest : public testing::TestWithParam<PathCase> {};

TEST_P(DeviceComponentTest, AnyComponentCounts) {
  EXPECT_EQ(HasDeviceComponent(GetParam().path), GetParam().device) << GetParam().path;
}

// "表" is 0x95 0x5C: its trail byte has the backslash's code and separates nothing.
INSTANTIATE_TEST_SUITE_P(Table, DeviceComponentTest,
                         testing::Values(PathCase{"docs\\aux.txt", true}, PathCase{"COM1\\a.txt", true},
                                         PathCase{"a/b/nul", true}, PathCase{"docs\\readme.txt", false},
                                         PathCase{"\x95\x5C" "CON", false}, PathCase{"\x95\x5C\\CON", true},
                                         PathCase{"", false}));

struct KeyCase {
  const char* first;
  const char* second;
  bool same;
};

class NameKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(NameKeyTest, NamesDifferingOnlyInCaseShareTheirKey) {
  EXPECT_EQ(NameKey(GetParam().first) == NameKey(GetParam().second), GetParam().same)
      << GetParam().first << " / " << GetParam().second;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameKeyTest,
    testing::Values(KeyCase{"Readme.txt", "README.TXT", true}, KeyCase{"sub\\a.txt", "SUB\\A.txt", true},
                    // Full-width ａ / Ａ, Greek α / Α, Cyrillic н / Н and о / О (either side of the 0x7F gap).
                    KeyCase{"\x82\x81.txt", "\x82\x60.txt", true}, KeyCase{"\x83\xBF", "\x83\x9F", true},
                    KeyCase{"\x84\x7E", "\x84\x4E", true}, KeyCase{"\x84\x80", "\x84\x4F", true},
                    // A trail byte that looks like a lower-case ASCII letter is not folded:
                    // "ア" 0x83 0x41 and "ヂ" 0x83 0x61 stay apart.
                    KeyCase{"\x83\x41", "\x83\x61", false}, KeyCase{"a.txt", "b.txt", false},
                    KeyCase{"\xE9\xA0\x88", "\xE9\xA0\x88", true}));

}  // namespace
