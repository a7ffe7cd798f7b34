// Constants of the Microsoft Cabinet format ("MSCF", version 1.3), defined once
// for the reader and the writer, and the data block checksum.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cab {

// CFHEADER
constexpr std::uint8_t kSignature[4] = {'M', 'S', 'C', 'F'};
constexpr std::uint16_t kVersion = 0x0103;
constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kHeaderReserveFieldsSize = 4;  // cbCFHeader, cbCFFolder, cbCFData
constexpr std::uint16_t kFlagPrevCabinet = 0x0001;
constexpr std::uint16_t kFlagNextCabinet = 0x0002;
constexpr std::uint16_t kFlagReservePresent = 0x0004;

// CFFOLDER
constexpr std::size_t kFolderSize = 8;
constexpr std::uint16_t kCompressionMask = 0x000F;
constexpr std::uint16_t kCompressionNone = 0;
constexpr std::uint16_t kCompressionMszip = 1;
constexpr std::uint16_t kCompressionQuantum = 2;
constexpr std::uint16_t kCompressionLzx = 3;

// CFFILE
constexpr std::size_t kFileSize = 16;
constexpr std::uint16_t kFolderContinuedFromPrev = 0xFFFD;
constexpr std::uint16_t kFolderContinuedToNext = 0xFFFE;
constexpr std::uint16_t kFolderContinuedPrevAndNext = 0xFFFF;
constexpr std::uint16_t kAttributeMask = 0x27;  // read-only, hidden, system, archive
// Longest stored name without its terminator.
constexpr std::size_t kMaxNameLength = 255;

// CFDATA
constexpr std::size_t kDataHeaderSize = 8;
constexpr std::size_t kMaxBlockOutput = 32768;
// MSZIP and LZX may grow a 32 KB block by a little; nothing valid is larger.
constexpr std::size_t kMaxBlockInput = kMaxBlockOutput + 6144;
constexpr std::uint8_t kMszipSignature[2] = {'C', 'K'};

// Largest uncompressed folder the format can address.
constexpr std::uint64_t kMaxFolderOutput = 0x7FFF8000u;
constexpr std::uint32_t kMaxCabinetSize = 0x7FFFFFFF;
constexpr std::uint16_t kSetId = 12345;

inline std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t GetU32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The format's checksum: 32-bit little-endian words XORed into the seed; a
// tail of one to three bytes forms one more word with its first byte highest.
std::uint32_t Checksum(const std::uint8_t* data, std::size_t size, std::uint32_t seed);

// Checksum of a data block as stored in its csum field: over the data first,
// then over the cbData and cbUncomp fields.
std::uint32_t DataBlockChecksum(const std::uint8_t* data, std::uint16_t compressedSize, std::uint16_t uncompressedSize);

}  // namespace cab
