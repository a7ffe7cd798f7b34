#include "MszipEncoder.h"

#include <cstring>

#include "CabinetFormat.h"

namespace {
constexpr std::size_t kStoredOverhead = 5;  // deflate stored block: header byte, LEN, NLEN
}

CMszipEncoder::CMszipEncoder(int level) {
  m_ready = deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

CMszipEncoder::~CMszipEncoder() {
  if (m_ready) deflateEnd(&m_stream);
}

bool CMszipEncoder::EncodeBlock(const std::uint8_t* dictionary, std::size_t dictionarySize, const std::uint8_t* input,
                                std::size_t size, std::vector<std::uint8_t>& block) {
  if (!m_ready || size == 0 || size > cab::kMaxBlockOutput) return false;
  const std::size_t header = cab::kDataHeaderSize + 2;
  const std::size_t storedSize = 2 + kStoredOverhead + size;
  block.resize(header + deflateBound(&m_stream, size) + 16);
  if (deflateReset(&m_stream) != Z_OK) return false;
  if (dictionarySize &&
      deflateSetDictionary(&m_stream, dictionary, static_cast<uInt>(dictionarySize)) != Z_OK) {
    return false;
  }
  m_stream.next_in = const_cast<Bytef*>(input);
  m_stream.avail_in = static_cast<uInt>(size);
  m_stream.next_out = block.data() + header;
  m_stream.avail_out = static_cast<uInt>(block.size() - header);
  if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END) return false;
  std::size_t payload = 2 + m_stream.total_out;
  if (payload >= storedSize) {
    // One final stored deflate block: the data as it is.
    std::uint8_t* p = block.data() + header;
    p[0] = 0x01;
    cab::PutU16(p + 1, static_cast<std::uint16_t>(size));
    cab::PutU16(p + 3, static_cast<std::uint16_t>(~size));
    std::memcpy(p + kStoredOverhead, input, size);
    payload = storedSize;
  }
  block.resize(cab::kDataHeaderSize + payload);
  std::uint8_t* data = block.data() + cab::kDataHeaderSize;
  data[0] = cab::kMszipSignature[0];
  data[1] = cab::kMszipSignature[1];
  const auto compressed = static_cast<std::uint16_t>(payload);
  const auto uncompressed = static_cast<std::uint16_t>(size);
  cab::PutU32(block.data() + cab::cfdata::kCsum, cab::DataBlockChecksum(data, compressed, uncompressed));
  cab::PutU16(block.data() + cab::cfdata::kCbData, compressed);
  cab::PutU16(block.data() + cab::cfdata::kCbUncomp, uncompressed);
  return true;
}
