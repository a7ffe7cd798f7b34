/*
 * Maps a folder's compression value to its decoder: the masked low bits choose stored, MSZIP,
 * Quantum or LZX, and the last two get a window size that their Init may refuse, giving nullptr.
 */
#include "FolderDecoder.h"

#include "CabinetFormat.h"
#include "LzxDecoder.h"
#include "MszipDecoder.h"
#include "QuantumDecoder.h"
#include "StoredDecoder.h"

std::unique_ptr<CFolderDecoder> CreateFolderDecoder(std::uint16_t compressionType) {
  // Bits 8 to 12: 0x1500 gives 21. Stored and MSZIP ignore it.
  const int windowBits = (compressionType >> 8) & 0x1F;
  switch (compressionType & cab::kCompressionMask) {
    case cab::kCompressionNone:
      return std::make_unique<CStoredDecoder>();
    case cab::kCompressionMszip:
      return std::make_unique<CMszipDecoder>();
    case cab::kCompressionQuantum: {
      auto decoder = std::make_unique<CQuantumDecoder>();
      if (!decoder->Init(windowBits)) return nullptr;
      return decoder;
    }
    case cab::kCompressionLzx: {
      auto decoder = std::make_unique<CLzxDecoder>();
      if (!decoder->Init(windowBits)) return nullptr;
      return decoder;
    }
    default:
      return nullptr;
  }
}
