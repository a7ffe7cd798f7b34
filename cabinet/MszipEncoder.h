// MSZIP compression of one data block: "CK" and a raw deflate stream whose
// dictionary is the previous 32 KB of the folder, so that the blocks compress
// as well as one continuous stream while each can be compressed on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

class CMszipEncoder {
 public:
  explicit CMszipEncoder(int level = Z_DEFAULT_COMPRESSION);
  ~CMszipEncoder();
  CMszipEncoder(const CMszipEncoder&) = delete;
  CMszipEncoder& operator=(const CMszipEncoder&) = delete;

  // Replaces `block` with the complete CFDATA entry (header with checksum, then
  // the data) for `size` input bytes (1 to 32768). A block that deflate would
  // grow is stored inside its MSZIP frame instead.
  bool EncodeBlock(const std::uint8_t* dictionary, std::size_t dictionarySize, const std::uint8_t* input,
                   std::size_t size, std::vector<std::uint8_t>& block);

 private:
  z_stream m_stream{};
  bool m_ready = false;
};
