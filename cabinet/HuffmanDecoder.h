// Canonical Huffman decoding over CBitReader (LZX trees).
//
// Codes of up to kTableBits bits are decoded with one table look-up; longer
// ones (up to 16 bits) by a walk over the canonical code ranges per length.
#pragma once

#include <cstdint>

#include "BitReader.h"

template <int kMaxSymbols, int kTableBits>
class CHuffmanDecoder {
 public:
  static constexpr int kMaxCodeLength = 16;

  // Builds the table from code lengths (0 = unused). A tree that is over- or
  // under-subscribed is refused; a tree without any code is accepted as empty.
  bool Build(const std::uint8_t* lengths, int symbols) {
    if (symbols > kMaxSymbols) return false;
    int count[kMaxCodeLength + 1] = {};
    for (int s = 0; s < symbols; ++s) {
      if (lengths[s] > kMaxCodeLength) return false;
      ++count[lengths[s]];
    }
    count[0] = 0;
    m_empty = true;
    std::uint32_t space = 1u << kMaxCodeLength;  // code space left, in 16-bit units
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      const std::uint32_t used = static_cast<std::uint32_t>(count[len]) << (kMaxCodeLength - len);
      if (used > space) return false;
      space -= used;
      if (count[len]) m_empty = false;
    }
    if (m_empty) return true;
    if (space != 0) return false;

    int offset[kMaxCodeLength + 2] = {};
    std::uint32_t code = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      m_first[len] = code;
      m_index[len] = offset[len];
      m_count[len] = count[len];
      offset[len + 1] = offset[len] + count[len];
      code = (code + count[len]) << 1;
    }
    for (int s = 0; s < symbols; ++s) {
      if (lengths[s]) m_sorted[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
    }
    for (auto& e : m_table) e = Entry{0, 0};
    code = 0;
    int at = 0;
    for (int len = 1; len <= kTableBits; ++len) {
      for (int i = 0; i < m_count[len]; ++i, ++at) {
        const std::uint32_t c = m_first[len] + i;
        const std::uint32_t start = c << (kTableBits - len), span = 1u << (kTableBits - len);
        for (std::uint32_t k = 0; k < span; ++k) m_table[start + k] = Entry{m_sorted[at], static_cast<std::uint8_t>(len)};
      }
    }
    return true;
  }

  bool Empty() const { return m_empty; }

  // Next symbol, or -1 for an empty tree or a failed reader.
  int Decode(CBitReader& in) const {
    if (m_empty) return -1;
    in.Ensure(kMaxCodeLength);
    const Entry e = m_table[in.Peek(kTableBits)];
    if (e.length) {
      in.Remove(e.length);
      return e.symbol;
    }
    const std::uint32_t bits = in.Peek(kMaxCodeLength);
    for (int len = kTableBits + 1; len <= kMaxCodeLength; ++len) {
      const std::uint32_t c = bits >> (kMaxCodeLength - len);
      if (c - m_first[len] < static_cast<std::uint32_t>(m_count[len])) {
        in.Remove(len);
        return m_sorted[m_index[len] + (c - m_first[len])];
      }
    }
    return -1;  // unreachable for a complete tree
  }

 private:
  struct Entry {
    std::uint16_t symbol;
    std::uint8_t length;  // 0: longer than the table
  };
  Entry m_table[1 << kTableBits] = {};
  std::uint32_t m_first[kMaxCodeLength + 1] = {};
  int m_index[kMaxCodeLength + 1] = {};
  int m_count[kMaxCodeLength + 1] = {};
  std::uint16_t m_sorted[kMaxSymbols] = {};
  bool m_empty = true;
};
