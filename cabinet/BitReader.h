// The bit reader shared by the LZX and Quantum decoders.
//
// Both formats read their bits most significant first, from 16-bit words: LZX
// stores the words little-endian, Quantum big-endian. Input comes in pieces
// (one per data block) from a source; past the end, two zero bytes are
// supplied once so that a decoder may look ahead, then the reader fails and
// keeps returning zeros. Decoders test Failed() in every loop that does not
// consume output space, so a short or corrupt stream always ends.
#pragma once

#include <cstddef>
#include <cstdint>

class CInputSource {
 public:
  virtual ~CInputSource() = default;
  // Next piece of compressed input; false at the end or on an error.
  virtual bool NextInput(const std::uint8_t*& data, std::size_t& size) = 0;
};

class CBitReader {
 public:
  enum class WordOrder { LittleEndian, BigEndian };

  explicit CBitReader(WordOrder order) : m_order(order) {}

  void Attach(CInputSource* source) {
    m_source = source;
    m_ptr = m_end = nullptr;
    m_buffer = 0;
    m_count = 0;
    m_pendingStart = m_pendingEnd = 0;
    m_padded = false;
    m_failed = false;
  }

  bool Failed() const { return m_failed; }
  void Fail() { m_failed = true; }

  // Makes at least n (at most 32) bits available.
  void Ensure(int n) {
    while (m_count < n) {
      const std::uint32_t a = NextByte();
      const std::uint32_t b = NextByte();
      const std::uint32_t word = m_order == WordOrder::LittleEndian ? (b << 8) | a : (a << 8) | b;
      m_buffer |= static_cast<std::uint64_t>(word) << (48 - m_count);
      m_count += 16;
    }
  }
  // The next n (1 to 32) bits, which must have been ensured.
  std::uint32_t Peek(int n) const { return static_cast<std::uint32_t>(m_buffer >> (64 - n)); }
  void Remove(int n) {
    m_buffer <<= n;
    m_count -= n;
  }
  std::uint32_t Read(int n) {
    if (n == 0) return 0;
    Ensure(n);
    const std::uint32_t v = Peek(n);
    Remove(n);
    return v;
  }
  int BitsLeft() const { return m_count; }

  // LZX: skips the 1 to 16 bits up to the next word boundary, then hands
  // whole buffered words back so that raw bytes can follow.
  void AlignForRawBytes() {
    if (m_count == 0) Ensure(16);
    const int partial = m_count % 16;
    Remove(partial == 0 ? 16 : partial);
    std::uint8_t bytes[sizeof m_pending];
    int n = 0;
    while (m_count >= 16) {
      const std::uint32_t word = Peek(16);
      Remove(16);
      const std::uint8_t hi = static_cast<std::uint8_t>(word >> 8), lo = static_cast<std::uint8_t>(word);
      bytes[n++] = m_order == WordOrder::LittleEndian ? lo : hi;
      bytes[n++] = m_order == WordOrder::LittleEndian ? hi : lo;
    }
    // Buffered words precede any bytes still pending.
    for (int i = m_pendingStart; i < m_pendingEnd; ++i) bytes[n++] = m_pending[i];
    for (int i = 0; i < n; ++i) m_pending[i] = bytes[i];
    m_pendingStart = 0;
    m_pendingEnd = n;
  }
  // Quantum: drops the bits up to the next byte boundary.
  void AlignToByte() { Remove(m_count % 8); }

  // A raw byte, after AlignForRawBytes.
  std::uint8_t ReadRawByte() { return NextByte(); }

 private:
  std::uint8_t NextByte() {
    if (m_pendingStart != m_pendingEnd) return m_pending[m_pendingStart++];
    if (m_ptr == m_end && !Refill()) return 0;
    return *m_ptr++;
  }

  bool Refill() {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    while (!m_failed && !m_padded && m_source && m_source->NextInput(data, size)) {
      if (size > 0) {
        m_ptr = data;
        m_end = data + size;
        return true;
      }
    }
    if (!m_padded) {
      m_padded = true;
      static const std::uint8_t zeros[2] = {0, 0};
      m_ptr = zeros;
      m_end = zeros + 2;
      return true;
    }
    m_failed = true;
    return false;
  }

  WordOrder m_order;
  CInputSource* m_source = nullptr;
  const std::uint8_t* m_ptr = nullptr;
  const std::uint8_t* m_end = nullptr;
  std::uint64_t m_buffer = 0;  // valid bits left-aligned
  int m_count = 0;
  std::uint8_t m_pending[16] = {};  // at most 4 buffered bytes plus 4 pending
  int m_pendingStart = 0;
  int m_pendingEnd = 0;
  bool m_padded = false;
  bool m_failed = false;
};
