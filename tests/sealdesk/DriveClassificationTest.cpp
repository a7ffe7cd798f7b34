#include <gtest/gtest.h>

#include "DriveClassification.h"
#include "FakeDriveProbe.h"

namespace {

using Drive = CFakeDriveProbe::Drive;

Drive MakeDrive(unsigned type, std::optional<std::uint32_t> mediaType = std::nullopt,
                std::optional<std::uint32_t> busType = std::nullopt) {
  return Drive{type, mediaType, busType};
}

struct ClassifyCase {
  const char* what;
  Drive drive;                  // the drive E:
  const char* systemDirectory;  // nullptr: GetSystemDirectory fails
  DriveKind expected;
  std::vector<std::string> devices;  // device queries expected, in order
};

void PrintTo(const ClassifyCase& c, std::ostream* out) { *out << c.what; }

class ClassifyDriveTest : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyDriveTest, DecidesTheKind) {
  const ClassifyCase& c = GetParam();
  CFakeDriveProbe probe;
  probe.drives['E'] = c.drive;
  probe.systemDirectory = c.systemDirectory ? std::optional<std::string>(c.systemDirectory) : std::nullopt;
  EXPECT_EQ(ClassifyDrive("E", probe), c.expected) << c.what;
  EXPECT_EQ(probe.devicesOpened, c.devices) << c.what;
}

const std::vector<std::string> kNone;
const std::vector<std::string> kDeviceE = {"\\\\.\\E:"};
const char* const kOnC = "C:\\WINDOWS\\system32";
const char* const kOnE = "e:\\windows\\system32";

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyDriveTest,
    testing::Values(
        ClassifyCase{"unknown type", MakeDrive(kDriveUnknown), kOnC, DriveKindRemovable, kNone},
        ClassifyCase{"no root directory", MakeDrive(kDriveNoRootDir), kOnC, DriveKindRemovable, kNone},
        ClassifyCase{"RAM disk", MakeDrive(kDriveRamdisk), kOnC, DriveKindRemovable, kNone},
        ClassifyCase{"type beyond the known ones", MakeDrive(7), kOnC, DriveKindRemovable, kNone},
        ClassifyCase{"network", MakeDrive(kDriveRemote), kOnC, DriveKindNetwork, kNone},
        ClassifyCase{"CD-ROM", MakeDrive(kDriveCdrom), kOnC, DriveKindCdrom, kNone},
        ClassifyCase{"removable with a floppy media type", MakeDrive(kDriveRemovable, 3), kOnC, DriveKindFloppy,
                     kDeviceE},
        ClassifyCase{"removable reporting removable media", MakeDrive(kDriveRemovable, kRemovableMedia), kOnC,
                     DriveKindRemovable, kDeviceE},
        ClassifyCase{"removable reporting fixed media", MakeDrive(kDriveRemovable, kFixedMedia), kOnC,
                     DriveKindRemovable, kDeviceE},
        ClassifyCase{"removable whose media request fails", MakeDrive(kDriveRemovable), kOnC, DriveKindRemovable,
                     kDeviceE},
        ClassifyCase{"fixed holding the system directory, no device query", MakeDrive(kDriveFixed, std::nullopt, 1),
                     kOnE, DriveKindSystem, kNone},
        ClassifyCase{"system drive on USB stays the system drive", MakeDrive(kDriveFixed, std::nullopt, kBusTypeUsb),
                     kOnE, DriveKindSystem, kNone},
        ClassifyCase{"fixed on another bus", MakeDrive(kDriveFixed, std::nullopt, 11), kOnC, DriveKindFixed, kDeviceE},
        ClassifyCase{"fixed on USB", MakeDrive(kDriveFixed, std::nullopt, kBusTypeUsb), kOnC, DriveKindRemovable,
                     kDeviceE},
        ClassifyCase{"fixed that cannot be opened", MakeDrive(kDriveFixed), kOnC, DriveKindFixed, kDeviceE},
        ClassifyCase{"fixed when the system directory is unknown", MakeDrive(kDriveFixed, std::nullopt, 3), nullptr,
                     DriveKindFixed, kDeviceE},
        ClassifyCase{"USB when the system directory is unknown", MakeDrive(kDriveFixed, std::nullopt, kBusTypeUsb),
                     nullptr, DriveKindRemovable, kDeviceE}));

TEST(DriveDeviceName, AddsTheColonOnlyWhenMissing) {
  EXPECT_EQ(DeviceNameOfDrive("A"), "\\\\.\\A:");
  EXPECT_EQ(DeviceNameOfDrive("A:"), "\\\\.\\A:");
}

TEST(DriveTests, TakeALetterWithOrWithoutColon) {
  CFakeDriveProbe probe;
  probe.drives['A'] = MakeDrive(kDriveRemovable, 5);
  probe.drives['F'] = MakeDrive(kDriveFixed, std::nullopt, kBusTypeUsb);
  for (const char* drive : {"A", "A:"}) EXPECT_TRUE(IsFloppyDrive(drive, probe)) << drive;
  for (const char* drive : {"F", "F:"}) EXPECT_TRUE(IsUsbDrive(drive, probe)) << drive;
  for (const char* drive : {"C", "C:", "c"}) EXPECT_TRUE(IsSystemDrive(drive, probe)) << drive;
  EXPECT_FALSE(IsSystemDrive("D", probe));
  EXPECT_FALSE(IsFloppyDrive("F", probe));
  EXPECT_FALSE(IsUsbDrive("A", probe));
}

}  // namespace
