#include "CabinetFormat.h"

namespace cab {

std::uint32_t Checksum(const std::uint8_t* data, std::size_t size, std::uint32_t seed) {
  std::uint32_t sum = seed;
  std::size_t words = size / 4;
  for (; words > 0; --words, data += 4) sum ^= GetU32(data);
  std::uint32_t tail = 0;
  for (std::size_t i = 0, rest = size % 4; i < rest; ++i) tail = (tail << 8) | data[i];
  return sum ^ tail;
}

std::uint32_t DataBlockChecksum(const std::uint8_t* data, std::uint16_t compressedSize, std::uint16_t uncompressedSize) {
  std::uint8_t sizes[4];
  PutU16(sizes, compressedSize);
  PutU16(sizes + 2, uncompressedSize);
  return Checksum(sizes, sizeof sizes, Checksum(data, compressedSize, 0));
}

}  // namespace cab
