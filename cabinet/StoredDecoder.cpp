#include "StoredDecoder.h"

#include <cstring>

bool CStoredDecoder::Start(CInputSource& source) {
  m_source = &source;
  return true;
}

bool CStoredDecoder::DecodeBlock(std::uint8_t* out, std::size_t size) {
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  // A stored block holds its output as it stands.
  if (!m_source || !m_source->NextInput(data, length) || length != size) return false;
  if (size) std::memcpy(out, data, size);
  return true;
}
