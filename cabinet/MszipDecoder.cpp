#include "MszipDecoder.h"

#include <cstring>

#include "CabinetFormat.h"

namespace {
constexpr std::size_t kDictionarySize = 32768;
}

CMszipDecoder::CMszipDecoder() : m_history(kDictionarySize) {
  m_ready = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK;
}

CMszipDecoder::~CMszipDecoder() {
  if (m_ready) inflateEnd(&m_stream);
}

bool CMszipDecoder::Start(CInputSource& source) {
  m_source = &source;
  m_historySize = 0;
  return m_ready;
}

bool CMszipDecoder::DecodeBlock(std::uint8_t* out, std::size_t size) {
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  if (!m_ready || !m_source || !m_source->NextInput(data, length)) return false;
  if (length < 2 || data[0] != cab::kMszipSignature[0] || data[1] != cab::kMszipSignature[1]) return false;
  if (inflateReset(&m_stream) != Z_OK) return false;
  if (m_historySize && inflateSetDictionary(&m_stream, m_history.data(), static_cast<uInt>(m_historySize)) != Z_OK) {
    return false;
  }
  m_stream.next_in = const_cast<Bytef*>(data + 2);
  m_stream.avail_in = static_cast<uInt>(length - 2);
  m_stream.next_out = out;
  m_stream.avail_out = static_cast<uInt>(size);
  // The block's deflate stream must end exactly at the declared output size.
  const int status = inflate(&m_stream, Z_FINISH);
  if (status != Z_STREAM_END || m_stream.avail_out != 0) return false;
  Remember(out, size);
  return true;
}

void CMszipDecoder::Remember(const std::uint8_t* out, std::size_t size) {
  if (size >= kDictionarySize) {
    std::memcpy(m_history.data(), out + size - kDictionarySize, kDictionarySize);
    m_historySize = kDictionarySize;
    return;
  }
  const std::size_t keep = std::min(m_historySize, kDictionarySize - size);
  std::memmove(m_history.data(), m_history.data() + m_historySize - keep, keep);
  std::memcpy(m_history.data() + keep, out, size);
  m_historySize = keep + size;
}
