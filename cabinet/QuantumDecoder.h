// Quantum as used in cabinets: windows of 2^10 to 2^21 bytes, adaptive
// arithmetic coding. The coder restarts with every full 32 KB block, whose
// input is padded to a byte and followed by a 0xFF marker.
#pragma once

#include <cstdint>
#include <vector>

#include "BitReader.h"
#include "FolderDecoder.h"

class CQuantumDecoder final : public CFolderDecoder {
 public:
  static constexpr int kMinWindowBits = 10;
  static constexpr int kMaxWindowBits = 21;

  bool Init(int windowBits);

  bool Start(CInputSource& source) override;
  // `out` must have room for a full 32 KB block: the last match of a short
  // final block may run past its end.
  bool DecodeBlock(std::uint8_t* out, std::size_t size) override;

 private:
  struct Model {
    int entries = 0;
    int shiftsLeft = 0;
    std::uint16_t symbol[65] = {};
    std::uint16_t cumFreq[65] = {};
    void Init(int start, int count);
    void Rescale();
  };

  // Hands out the blocks of the folder, each followed by the marker byte.
  class CMarkedSource final : public CInputSource {
   public:
    void Attach(CInputSource* inner) {
      m_inner = inner;
      m_markerDue = false;
    }
    bool NextInput(const std::uint8_t*& data, std::size_t& size) override;

   private:
    CInputSource* m_inner = nullptr;
    bool m_markerDue = false;
  };

  int Symbol(Model& model);

  CMarkedSource m_source;
  CBitReader m_in{CBitReader::WordOrder::BigEndian};
  std::vector<std::uint8_t> m_window;
  std::uint32_t m_windowMask = 0;
  int m_windowBits = 0;
  std::uint64_t m_total = 0;  // bytes decoded in the folder
  std::uint32_t m_windowPos = 0;
  bool m_headerRead = false;
  std::uint16_t m_high = 0, m_low = 0, m_code = 0;
  Model m_literals[4], m_offsets3, m_offsets4, m_offsetsLong, m_lengths, m_selector;
};
