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

// Field offsets inside each structure, named after the published layout.
namespace cfheader {
constexpr std::size_t kSignature = 0;   // "MSCF"
constexpr std::size_t kCbCabinet = 8;   // u32 size of the whole cabinet
constexpr std::size_t kCoffFiles = 16;  // u32 offset of the first CFFILE
constexpr std::size_t kVersion = 24;    // u16 minor, major
constexpr std::size_t kCFolders = 26;   // u16
constexpr std::size_t kCFiles = 28;     // u16
constexpr std::size_t kFlags = 30;      // u16
constexpr std::size_t kSetId = 32;      // u16
constexpr std::size_t kICabinet = 34;   // u16 number of this cabinet in its set
// The optional reserve sizes that follow the header when kFlagReservePresent is set.
constexpr std::size_t kCbCFHeader = 0;  // u16
constexpr std::size_t kCbCFFolder = 2;  // u8
constexpr std::size_t kCbCFData = 3;    // u8
}  // namespace cfheader

namespace cffolder {
constexpr std::size_t kCoffCabStart = 0;  // u32 offset of the first CFDATA
constexpr std::size_t kCCFData = 4;       // u16 number of data blocks
constexpr std::size_t kTypeCompress = 6;  // u16
}  // namespace cffolder

namespace cffile {
constexpr std::size_t kCbFile = 0;           // u32 uncompressed size
constexpr std::size_t kUoffFolderStart = 4;  // u32 offset in the folder's output
constexpr std::size_t kIFolder = 8;          // u16
constexpr std::size_t kDate = 10;            // u16 MS-DOS date
constexpr std::size_t kTime = 12;            // u16 MS-DOS time
constexpr std::size_t kAttribs = 14;         // u16
constexpr std::size_t kSzName = 16;          // zero-terminated name
}  // namespace cffile

namespace cfdata {
constexpr std::size_t kCsum = 0;      // u32 checksum, 0 for none
constexpr std::size_t kCbData = 4;    // u16 compressed size
constexpr std::size_t kCbUncomp = 6;  // u16 uncompressed size
}  // namespace cfdata

static_assert(kHeaderSize == cfheader::kICabinet + 2);
static_assert(kFolderSize == cffolder::kTypeCompress + 2);
static_assert(kFileSize == cffile::kSzName);
static_assert(kDataHeaderSize == cfdata::kCbUncomp + 2);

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
