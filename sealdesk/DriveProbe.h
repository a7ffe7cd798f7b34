// The few platform questions that drive classification asks. Win32DriveProbe
// answers them on Windows; tests answer them from a table.
#pragma once

#include <cstdint>
#include <string>

// Drive types as GetDriveTypeA reports them.
enum : unsigned {
  kDriveUnknown = 0,
  kDriveNoRootDir = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdrom = 5,
  kDriveRamdisk = 6,
};

// MEDIA_TYPE values that mark a drive as not a floppy drive.
enum : std::uint32_t { kRemovableMedia = 11, kFixedMedia = 12 };

// STORAGE_BUS_TYPE of a USB device.
enum : std::uint32_t { kBusTypeUsb = 7 };

class CDriveProbe {
 public:
  virtual ~CDriveProbe() = default;

  // Drive type of a root path such as "C:\".
  virtual unsigned DriveType(const std::string& rootPath) const = 0;

  // Media type of the first record the device (such as "\\.\A:") returns for
  // IOCTL_DISK_GET_MEDIA_TYPES; false when it cannot be opened or the request fails.
  virtual bool FirstMediaType(const std::string& devicePath, std::uint32_t& mediaType) const = 0;

  // The Windows system directory; false when it cannot be read.
  virtual bool SystemDirectory(std::string& directory) const = 0;

  // Bus type from the device's storage device descriptor; false when the device
  // cannot be opened or the request fails.
  virtual bool BusType(const std::string& devicePath, std::uint32_t& busType) const = 0;
};
