// The class of a drive letter. Exactly one bit per drive; drive sets and the
// resident manager's kind masks combine them with OR.
#pragma once

#include <cstdint>

enum DriveKind : std::uint32_t {
  DriveKindSystem = 0x01,  // fixed drive holding the Windows system directory
  DriveKindFixed = 0x02,   // any other fixed drive not attached through USB
  DriveKindCdrom = 0x04,
  DriveKindFloppy = 0x08,     // removable drive whose media types are floppy types
  DriveKindRemovable = 0x10,  // everything else, letters without a drive included
  DriveKindNetwork = 0x20,
};
