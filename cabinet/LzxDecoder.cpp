#include "LzxDecoder.h"

#include <cstring>

#include "CabinetFormat.h"

namespace {

constexpr int kPositionSlots[] = {30, 32, 34, 36, 38, 42, 50};  // window bits 15..21
constexpr int kMinMatch = 2;
constexpr int kPrimaryLengths = 7;
constexpr std::uint32_t kE8Frames = 32768;  // translation stops after 1 GB of output

struct PositionTables {
  std::uint8_t extraBits[50];
  std::uint32_t base[50];
  constexpr PositionTables() : extraBits(), base() {
    std::uint32_t b = 0;
    for (int i = 0; i < 50; ++i) {
      extraBits[i] = static_cast<std::uint8_t>(i < 4 ? 0 : (i < 36 ? i / 2 - 1 : 17));
      base[i] = b;
      b += 1u << extraBits[i];
    }
  }
};
constexpr PositionTables kPositions;

}  // namespace

bool CLzxDecoder::Init(int windowBits) {
  if (windowBits < kMinWindowBits || windowBits > kMaxWindowBits) return false;
  m_windowSize = 1u << windowBits;
  m_window.assign(m_windowSize, 0);
  m_mainSymbols = kLiterals + kPositionSlots[windowBits - kMinWindowBits] * 8;
  return true;
}

bool CLzxDecoder::Start(CInputSource& source) {
  if (m_window.empty()) return false;
  m_in.Attach(&source);
  m_windowPos = 0;
  m_offset = 0;
  m_frame = 0;
  m_r0 = m_r1 = m_r2 = 1;
  m_headerRead = false;
  m_e8FileSize = 0;
  m_blockType = kInvalid;
  m_blockLength = m_blockRemaining = 0;
  std::memset(m_mainLengths, 0, sizeof m_mainLengths);
  std::memset(m_lengthLengths, 0, sizeof m_lengthLengths);
  return true;
}

bool CLzxDecoder::ReadLengths(std::uint8_t* lengths, int first, int last) {
  for (int i = 0; i < kPretreeSymbols; ++i) m_pretreeLengths[i] = static_cast<std::uint8_t>(m_in.Read(4));
  if (!m_pretree.Build(m_pretreeLengths, kPretreeSymbols)) return false;
  // Lengths are coded as changes (mod 17) to the previous block's lengths.
  for (int x = first; x < last;) {
    if (m_in.Failed()) return false;
    int code = m_pretree.Decode(m_in);
    if (code < 0) return false;
    if (code == 17 || code == 18) {
      int run = code == 17 ? static_cast<int>(m_in.Read(4)) + 4 : static_cast<int>(m_in.Read(5)) + 20;
      while (run-- > 0) lengths[x++] = 0;
    } else if (code == 19) {
      int run = static_cast<int>(m_in.Read(1)) + 4;
      code = m_pretree.Decode(m_in);
      if (code < 0 || code > 16) return false;
      const std::uint8_t value = static_cast<std::uint8_t>((lengths[x] + 17 - code) % 17);
      while (run-- > 0) lengths[x++] = value;
    } else {
      lengths[x] = static_cast<std::uint8_t>((lengths[x] + 17 - code) % 17);
      ++x;
    }
  }
  return !m_in.Failed();
}

bool CLzxDecoder::ReadBlockHeader() {
  if (m_blockType == kUncompressed && (m_blockLength & 1)) m_in.ReadRawByte();  // pad to a word
  m_blockType = static_cast<int>(m_in.Read(3));
  const std::uint32_t high = m_in.Read(16);
  m_blockLength = m_blockRemaining = (high << 8) | m_in.Read(8);
  switch (m_blockType) {
    case kAligned:
      for (int i = 0; i < kAlignedSymbols; ++i) m_alignedLengths[i] = static_cast<std::uint8_t>(m_in.Read(3));
      if (!m_alignedTree.Build(m_alignedLengths, kAlignedSymbols) || m_alignedTree.Empty()) return false;
      [[fallthrough]];
    case kVerbatim:
      if (!ReadLengths(m_mainLengths, 0, kLiterals) || !ReadLengths(m_mainLengths, kLiterals, m_mainSymbols)) {
        return false;
      }
      if (!m_mainTree.Build(m_mainLengths, m_mainSymbols) || m_mainTree.Empty()) return false;
      if (!ReadLengths(m_lengthLengths, 0, kLengthSymbols)) return false;
      return m_lengthTree.Build(m_lengthLengths, kLengthSymbols);  // may be empty: no long matches
    case kUncompressed: {
      m_in.AlignForRawBytes();
      std::uint8_t r[12];
      for (auto& b : r) b = m_in.ReadRawByte();
      m_r0 = cab::GetU32(r);
      m_r1 = cab::GetU32(r + 4);
      m_r2 = cab::GetU32(r + 8);
      return !m_in.Failed();
    }
    default:
      return false;
  }
}

bool CLzxDecoder::DecodeCompressed(std::uint32_t run) {
  std::uint8_t* const window = m_window.data();
  const std::uint32_t end = m_windowPos + run;
  while (m_windowPos < end) {
    if (m_in.Failed()) return false;
    int symbol = m_mainTree.Decode(m_in);
    if (symbol < 0) return false;
    if (symbol < kLiterals) {
      window[m_windowPos++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    symbol -= kLiterals;
    std::uint32_t length = symbol & kPrimaryLengths;
    if (length == kPrimaryLengths) {
      const int extra = m_lengthTree.Decode(m_in);
      if (extra < 0) return false;
      length += static_cast<std::uint32_t>(extra);
    }
    length += kMinMatch;

    std::uint32_t offset;
    const int slot = symbol >> 3;
    if (slot == 0) {
      offset = m_r0;
    } else if (slot == 1) {
      offset = m_r1;
      m_r1 = m_r0;
      m_r0 = offset;
    } else if (slot == 2) {
      offset = m_r2;
      m_r2 = m_r0;
      m_r0 = offset;
    } else {
      const int extra = kPositions.extraBits[slot];
      offset = kPositions.base[slot] - 2;
      if (extra >= 3 && m_blockType == kAligned) {
        offset += m_in.Read(extra - 3) << 3;
        const int aligned = m_alignedTree.Decode(m_in);
        if (aligned < 0) return false;
        offset += static_cast<std::uint32_t>(aligned);
      } else {
        offset += m_in.Read(extra);
      }
      m_r2 = m_r1;
      m_r1 = m_r0;
      m_r0 = offset;
    }

    // A match ends inside the block and inside the output block.
    if (length > end - m_windowPos) return false;
    std::uint32_t from;
    if (offset <= m_windowPos) {
      from = m_windowPos - offset;
    } else {
      // Reaching back across the window's wrap needs a window's worth of output.
      if (offset > m_offset || offset - m_windowPos > m_windowSize) return false;
      from = m_windowSize - (offset - m_windowPos);
    }
    const std::uint32_t to = m_windowPos;
    m_windowPos += length;
    const bool apart = from + length <= to || from >= to + length;
    if (offset >= length && from + length <= m_windowSize && apart) {
      std::memcpy(window + to, window + from, length);
    } else {
      // Overlapping copies repeat the bytes just written, one at a time.
      for (std::uint32_t i = 0; i < length; ++i) {
        window[to + i] = window[from++];
        if (from == m_windowSize) from = 0;
      }
    }
  }
  return true;
}

bool CLzxDecoder::CopyUncompressed(std::uint32_t run) {
  std::uint8_t* dest = m_window.data() + m_windowPos;
  for (std::uint32_t i = 0; i < run; ++i) dest[i] = m_in.ReadRawByte();
  m_windowPos += run;
  return !m_in.Failed();
}

void CLzxDecoder::TranslateE8(std::uint8_t* out, std::size_t size) const {
  const std::int32_t fileSize = m_e8FileSize;
  std::int32_t position = static_cast<std::int32_t>(m_offset);
  // The last 10 bytes of a block are never translated.
  for (std::size_t i = 0; i + 10 < size;) {
    if (out[i] != 0xE8) {
      ++i;
      ++position;
      continue;
    }
    const std::int32_t absolute = static_cast<std::int32_t>(cab::GetU32(out + i + 1));
    if (absolute >= -position && absolute < fileSize) {
      const std::int32_t relative = absolute >= 0 ? absolute - position : absolute + fileSize;
      cab::PutU32(out + i + 1, static_cast<std::uint32_t>(relative));
    }
    i += 5;
    position += 5;
  }
}

bool CLzxDecoder::DecodeBlock(std::uint8_t* out, std::size_t size) {
  if (m_window.empty() || size > cab::kMaxBlockOutput) return false;
  if (!m_headerRead) {
    if (m_in.Read(1)) {
      const std::uint32_t high = m_in.Read(16);
      m_e8FileSize = static_cast<std::int32_t>((high << 16) | m_in.Read(16));
    }
    m_headerRead = true;
  }
  // Output blocks are 32 KB apart, so one never wraps the window.
  if (m_windowPos + size > m_windowSize) return false;
  const std::uint32_t frameStart = m_windowPos;
  std::uint32_t todo = static_cast<std::uint32_t>(size);
  while (todo > 0) {
    if (m_in.Failed()) return false;
    if (m_blockRemaining == 0) {
      if (!ReadBlockHeader()) return false;
      continue;
    }
    const std::uint32_t run = m_blockRemaining < todo ? m_blockRemaining : todo;
    if (!(m_blockType == kUncompressed ? CopyUncompressed(run) : DecodeCompressed(run))) return false;
    m_blockRemaining -= run;
    todo -= run;
  }
  if (m_in.Failed()) return false;

  // Each output block's input ends on a 16-bit boundary.
  if (m_in.BitsLeft() > 0) {
    m_in.Ensure(16);
    m_in.Remove(m_in.BitsLeft() % 16);
  }

  std::memcpy(out, m_window.data() + frameStart, size);
  if (m_e8FileSize != 0 && m_frame < kE8Frames && size > 10) TranslateE8(out, size);
  m_offset += size;
  ++m_frame;
  if (m_windowPos == m_windowSize) m_windowPos = 0;
  return true;
}
