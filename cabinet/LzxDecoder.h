// LZX as used in cabinets: windows of 2^15 to 2^21 bytes, verbatim, aligned
// offset and uncompressed blocks, Intel E8 call translation; the state starts
// over with every folder.
#pragma once

#include <cstdint>
#include <vector>

#include "BitReader.h"
#include "FolderDecoder.h"
#include "HuffmanDecoder.h"

class CLzxDecoder final : public CFolderDecoder {
 public:
  static constexpr int kMinWindowBits = 15;
  static constexpr int kMaxWindowBits = 21;

  // Window size 2^windowBits; false when outside what cabinets allow.
  bool Init(int windowBits);

  bool Start(CInputSource& source) override;
  bool DecodeBlock(std::uint8_t* out, std::size_t size) override;

 private:
  static constexpr int kLiterals = 256;
  static constexpr int kMaxPositionSlots = 50;
  static constexpr int kMaxMainSymbols = kLiterals + kMaxPositionSlots * 8;
  static constexpr int kLengthSymbols = 249;
  static constexpr int kPretreeSymbols = 20;
  static constexpr int kAlignedSymbols = 8;
  // Runs of the length coding may write this far past the end of a range.
  static constexpr int kLengthSafety = 64;

  enum BlockType { kInvalid = 0, kVerbatim = 1, kAligned = 2, kUncompressed = 3 };

  bool ReadBlockHeader();
  bool ReadLengths(std::uint8_t* lengths, int first, int last);
  bool DecodeCompressed(std::uint32_t run);
  bool CopyUncompressed(std::uint32_t run);
  void TranslateE8(std::uint8_t* out, std::size_t size) const;

  CBitReader m_in{CBitReader::WordOrder::LittleEndian};
  std::vector<std::uint8_t> m_window;
  std::uint32_t m_windowSize = 0;
  int m_mainSymbols = 0;

  std::uint32_t m_windowPos = 0;
  std::uint64_t m_offset = 0;  // output bytes of the folder before this block
  std::uint32_t m_frame = 0;
  std::uint32_t m_r0 = 1, m_r1 = 1, m_r2 = 1;
  bool m_headerRead = false;
  std::int32_t m_e8FileSize = 0;
  int m_blockType = kInvalid;
  std::uint32_t m_blockLength = 0;
  std::uint32_t m_blockRemaining = 0;

  std::uint8_t m_mainLengths[kMaxMainSymbols + kLengthSafety] = {};
  std::uint8_t m_lengthLengths[kLengthSymbols + kLengthSafety] = {};
  std::uint8_t m_alignedLengths[kAlignedSymbols] = {};
  std::uint8_t m_pretreeLengths[kPretreeSymbols] = {};
  CHuffmanDecoder<kMaxMainSymbols, 12> m_mainTree;
  CHuffmanDecoder<kLengthSymbols, 12> m_lengthTree;
  CHuffmanDecoder<kAlignedSymbols, 7> m_alignedTree;
  CHuffmanDecoder<kPretreeSymbols, 8> m_pretree;
};
