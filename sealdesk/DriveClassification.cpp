#include "DriveClassification.h"

#include <cstring>

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string DeviceNameOfDrive(const char* drive) {
  std::string device = std::string("\\\\.\\") + drive;
  if (std::strchr(drive, ':') == nullptr) device += ':';
  return device;
}

DriveKind ClassifyDrive(const char* drive, const CDriveProbe& probe) {
  switch (probe.DriveType(std::string(drive) + ":\\")) {
    case kDriveRemovable:
      return IsFloppyDrive(drive, probe) ? DriveKindFloppy : DriveKindRemovable;
    case kDriveFixed:
      // The system drive first: it stays the system drive even on USB, and only
      // other fixed drives pay for the device query.
      if (IsSystemDrive(drive, probe)) return DriveKindSystem;
      return IsUsbDrive(drive, probe) ? DriveKindRemovable : DriveKindFixed;
    case kDriveRemote:
      return DriveKindNetwork;
    case kDriveCdrom:
      return DriveKindCdrom;
    default:  // unknown, no root directory, RAM disk
      return DriveKindRemovable;
  }
}

bool IsFloppyDrive(const char* drive, const CDriveProbe& probe) {
  std::uint32_t mediaType = 0;
  if (!probe.FirstMediaType(DeviceNameOfDrive(drive), mediaType)) return false;
  return mediaType != kRemovableMedia && mediaType != kFixedMedia;
}

bool IsSystemDrive(const char* drive, const CDriveProbe& probe) {
  std::string directory;
  if (!probe.SystemDirectory(directory) || directory.size() < 2) return false;
  return AsciiUpper(directory[0]) == AsciiUpper(drive[0]) && directory[1] == ':';
}

bool IsUsbDrive(const char* drive, const CDriveProbe& probe) {
  std::uint32_t busType = 0;
  return probe.BusType(DeviceNameOfDrive(drive), busType) && busType == kBusTypeUsb;
}

#ifdef _WIN32
DriveKind ClassifyDrive(const char* drive) { return ClassifyDrive(drive, SystemDriveProbe()); }
bool IsFloppyDrive(const char* drive) { return IsFloppyDrive(drive, SystemDriveProbe()); }
bool IsSystemDrive(const char* drive) { return IsSystemDrive(drive, SystemDriveProbe()); }
bool IsUsbDrive(const char* drive) { return IsUsbDrive(drive, SystemDriveProbe()); }
#endif
