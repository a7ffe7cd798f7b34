// System readings that seed Z4Uzezov::generateKey, and the SHA-256 that
// condenses them. Each has one implementation per platform or library, picked
// by the build: Unsealer hashes through CryptoAPI, z4ud through libgcrypt.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Z4UD {

inline constexpr std::size_t kEntropyRecordSize = 32;

// Little-endian fields: time in seconds, milliseconds since start, available
// physical memory, process id, two random 16-bit fields, free bytes on the
// current drive. False when a reading fails.
bool GatherEntropyRecord(unsigned char record[kEntropyRecordSize]);

// Writes one little-endian field of the record.
inline void PutEntropyField(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// FIPS 180-2 SHA-256; false when the hash service fails.
bool Sha256(const unsigned char* data, std::size_t size, unsigned char digest[32]);

}  // namespace Z4UD
