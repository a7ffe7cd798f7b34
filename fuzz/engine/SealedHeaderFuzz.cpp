// Feeds arbitrary bytes to the sealed-header reader and the classification rule.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SealedFileFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so that any read past the input is caught.
  std::vector<unsigned char> input(data, data + size);
  SealedFileHeader header;
  if (ParseSealedHeader(input.data(), input.size(), header)) {
    if (IsKeyDigestText(header.keyDigest)) {
      unsigned char again[SealedFile::kHeaderSize];
      FormatSealedHeader(header.keyDigest, again);
      if (std::memcmp(again, input.data(), sizeof again) != 0) __builtin_trap();
    }
  }
  const std::size_t headSize = size < SealedFile::kHeaderSize ? size : SealedFile::kHeaderSize;
  const std::size_t tailSize = size < kContainerMarkerLength ? size : kContainerMarkerLength;
  ClassifyContents(size, input.data(), headSize, input.data() + size - tailSize, tailSize);
  return 0;
}
