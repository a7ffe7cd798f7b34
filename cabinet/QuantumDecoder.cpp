#include "QuantumDecoder.h"

#include "CabinetFormat.h"

namespace {

constexpr std::uint32_t kFrameSize = 32768;
constexpr std::uint8_t kMarker = 0xFF;
constexpr int kRescaleLimit = 3800;

struct SlotTables {
  std::uint32_t positionBase[42];
  std::uint8_t positionExtra[42];
  std::uint32_t lengthBase[27];
  std::uint8_t lengthExtra[27];
  constexpr SlotTables() : positionBase(), positionExtra(), lengthBase(), lengthExtra() {
    std::uint32_t base = 0;
    for (int i = 0; i < 42; ++i) {
      positionBase[i] = base;
      positionExtra[i] = static_cast<std::uint8_t>((i < 2 ? 0 : i - 2) >> 1);
      base += 1u << positionExtra[i];
    }
    base = 0;
    for (int i = 0; i < 26; ++i) {
      lengthBase[i] = base;
      lengthExtra[i] = static_cast<std::uint8_t>((i < 2 ? 0 : i - 2) >> 2);
      base += 1u << lengthExtra[i];
    }
    lengthBase[26] = 254;
    lengthExtra[26] = 0;
  }
};
constexpr SlotTables kSlots;

}  // namespace

void CQuantumDecoder::Model::Init(int start, int count) {
  entries = count;
  shiftsLeft = 4;
  for (int i = 0; i <= count; ++i) {
    symbol[i] = static_cast<std::uint16_t>(start + i);
    cumFreq[i] = static_cast<std::uint16_t>(count - i);
  }
}

void CQuantumDecoder::Model::Rescale() {
  if (--shiftsLeft) {
    for (int i = entries - 1; i >= 0; --i) {
      cumFreq[i] >>= 1;
      if (cumFreq[i] <= cumFreq[i + 1]) cumFreq[i] = static_cast<std::uint16_t>(cumFreq[i + 1] + 1);
    }
    return;
  }
  shiftsLeft = 50;
  // To halved frequencies, ordered by decreasing frequency (a selection sort:
  // the order of equal frequencies is part of the format), back to cumulative.
  for (int i = 0; i < entries; ++i) {
    cumFreq[i] = static_cast<std::uint16_t>(((cumFreq[i] - cumFreq[i + 1]) + 1) >> 1);
  }
  for (int i = 0; i < entries - 1; ++i) {
    for (int j = i + 1; j < entries; ++j) {
      if (cumFreq[i] < cumFreq[j]) {
        std::swap(cumFreq[i], cumFreq[j]);
        std::swap(symbol[i], symbol[j]);
      }
    }
  }
  for (int i = entries - 1; i >= 0; --i) cumFreq[i] = static_cast<std::uint16_t>(cumFreq[i] + cumFreq[i + 1]);
}

bool CQuantumDecoder::CMarkedSource::NextInput(const std::uint8_t*& data, std::size_t& size) {
  static const std::uint8_t marker = kMarker;
  if (m_markerDue) {
    m_markerDue = false;
    data = &marker;
    size = 1;
    return true;
  }
  if (!m_inner || !m_inner->NextInput(data, size)) return false;
  m_markerDue = true;
  return true;
}

bool CQuantumDecoder::Init(int windowBits) {
  if (windowBits < kMinWindowBits || windowBits > kMaxWindowBits) return false;
  m_windowBits = windowBits;
  m_window.assign(std::size_t{1} << windowBits, 0);
  m_windowMask = (1u << windowBits) - 1;
  return true;
}

bool CQuantumDecoder::Start(CInputSource& source) {
  if (m_window.empty()) return false;
  m_source.Attach(&source);
  m_in.Attach(&m_source);
  m_total = 0;
  m_windowPos = 0;
  m_headerRead = false;
  const int slots = m_windowBits * 2;
  for (int i = 0; i < 4; ++i) m_literals[i].Init(i * 64, 64);
  m_offsets3.Init(0, slots < 24 ? slots : 24);
  m_offsets4.Init(0, slots < 36 ? slots : 36);
  m_offsetsLong.Init(0, slots);
  m_lengths.Init(0, 27);
  m_selector.Init(0, 7);
  return true;
}

int CQuantumDecoder::Symbol(Model& m) {
  // The arithmetic is done in the widths the format was defined with.
  std::uint32_t range = static_cast<std::uint16_t>(m_high - m_low) + 1u;
  const std::uint32_t scaled =
      static_cast<std::uint32_t>((static_cast<int>(m_code) - static_cast<int>(m_low) + 1) * m.cumFreq[0] - 1);
  const std::uint32_t target = (scaled / range) & 0xFFFF;
  int i = 1;
  while (i < m.entries && m.cumFreq[i] > target) ++i;
  const int symbol = m.symbol[i - 1];

  range = static_cast<std::uint32_t>(static_cast<int>(m_high) - static_cast<int>(m_low) + 1);
  const std::uint32_t total = m.cumFreq[0];
  m_high = static_cast<std::uint16_t>(m_low + (m.cumFreq[i - 1] * range) / total - 1);
  m_low = static_cast<std::uint16_t>(m_low + (m.cumFreq[i] * range) / total);
  while (i > 0) {
    --i;
    m.cumFreq[i] = static_cast<std::uint16_t>(m.cumFreq[i] + 8);
  }
  if (m.cumFreq[0] > kRescaleLimit) m.Rescale();

  for (;;) {
    if ((m_low & 0x8000) != (m_high & 0x8000)) {
      if ((m_low & 0x4000) && !(m_high & 0x4000)) {
        m_code ^= 0x4000;  // underflow: drop the second bit
        m_low &= 0x3FFF;
        m_high |= 0x4000;
      } else {
        break;
      }
    }
    m_low = static_cast<std::uint16_t>(m_low << 1);
    m_high = static_cast<std::uint16_t>((m_high << 1) | 1);
    m_code = static_cast<std::uint16_t>((m_code << 1) | m_in.Read(1));
  }
  return symbol;
}

bool CQuantumDecoder::DecodeBlock(std::uint8_t* out, std::size_t size) {
  if (m_window.empty() || size > kFrameSize) return false;
  if (!m_headerRead) {
    m_high = 0xFFFF;
    m_low = 0;
    m_code = static_cast<std::uint16_t>(m_in.Read(16));
    m_headerRead = true;
  }
  std::uint8_t* const window = m_window.data();
  std::uint32_t produced = 0;
  while (produced < size) {
    if (m_in.Failed()) return false;
    const int selector = Symbol(m_selector);
    if (selector < 4) {
      const std::uint8_t b = static_cast<std::uint8_t>(Symbol(m_literals[selector]));
      window[m_windowPos] = b;
      m_windowPos = (m_windowPos + 1) & m_windowMask;
      out[produced++] = b;
      continue;
    }
    std::uint32_t length, offset;
    int slot;
    if (selector == 4) {
      slot = Symbol(m_offsets3);
      length = 3;
    } else if (selector == 5) {
      slot = Symbol(m_offsets4);
      length = 4;
    } else {
      const int lengthSlot = Symbol(m_lengths);
      length = kSlots.lengthBase[lengthSlot] + m_in.Read(kSlots.lengthExtra[lengthSlot]) + 5;
      slot = Symbol(m_offsetsLong);
    }
    offset = kSlots.positionBase[slot] + m_in.Read(kSlots.positionExtra[slot]) + 1;
    // Matches stay inside the 32 KB frame and reach back only into decoded data
    // that the window still holds.
    if (length > kFrameSize - produced) return false;
    if (offset > m_total + produced || offset > m_windowMask + 1) return false;
    std::uint32_t from = (m_windowPos - offset) & m_windowMask;
    for (std::uint32_t k = 0; k < length; ++k) {
      const std::uint8_t b = window[from];
      from = (from + 1) & m_windowMask;
      window[m_windowPos] = b;
      m_windowPos = (m_windowPos + 1) & m_windowMask;
      out[produced++] = b;
    }
  }
  if (m_in.Failed()) return false;
  m_total += size;
  if (size == kFrameSize) {
    // The coder starts over after the byte-aligned marker.
    m_in.AlignToByte();
    while (m_in.Read(8) != kMarker) {
      if (m_in.Failed()) return false;
    }
    m_headerRead = false;
  }
  return true;
}
