// Which kind of drive a letter names: the system drive, other internal fixed
// disks, CD-ROM, floppy, network, or removable (where a fixed disk on USB and a
// letter without a drive count as removable). Nothing here reports an error:
// what cannot be decided falls into a class.
#pragma once

#include <string>

#include "DriveKind.h"
#include "DriveProbe.h"

// "\\.\" followed by the drive, with a colon added unless the drive string has one.
std::string DeviceNameOfDrive(const char* drive);

// drive: one upper-case letter ("C"); the device tests also take "C:".
DriveKind ClassifyDrive(const char* drive, const CDriveProbe& probe);
bool IsFloppyDrive(const char* drive, const CDriveProbe& probe);
bool IsSystemDrive(const char* drive, const CDriveProbe& probe);
bool IsUsbDrive(const char* drive, const CDriveProbe& probe);

#ifdef _WIN32
// The same against this machine's drives.
const CDriveProbe& SystemDriveProbe();
DriveKind ClassifyDrive(const char* drive);
bool IsFloppyDrive(const char* drive);
bool IsSystemDrive(const char* drive);
bool IsUsbDrive(const char* drive);
#endif
