// MS-DOS date and time fields, as cabinets store them.
#pragma once

#include <cstdint>

// Converts between calendar parts and the packed MS-DOS fields: the date holds years since 1980
// from bit 9 up, then month and day; the time holds hour, minute and halved seconds.
struct DosDateTimeParts {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

inline std::uint16_t PackDosDate(const DosDateTimeParts& p) {
  return static_cast<std::uint16_t>(((p.year - 1980) << 9) | (p.month << 5) | p.day);
}
inline std::uint16_t PackDosTime(const DosDateTimeParts& p) {
  // Odd seconds are lost: 59 packs as 29 and unpacks as 58.
  return static_cast<std::uint16_t>((p.hour << 11) | (p.minute << 5) | (p.second / 2));
}
inline DosDateTimeParts UnpackDosDateTime(std::uint16_t date, std::uint16_t time) {
  DosDateTimeParts p;
  p.year = 1980 + (date >> 9);
  p.month = (date >> 5) & 0x0F;
  p.day = date & 0x1F;
  p.hour = time >> 11;
  p.minute = (time >> 5) & 0x3F;
  p.second = (time & 0x1F) * 2;
  return p;
}
