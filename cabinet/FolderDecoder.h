// One decoder per compression type, behind one interface.
//
// A folder's data blocks are decoded in order. Each call produces the output of
// one data block (at most 32 KB, the size the block declares); the compressed
// input is pulled from the folder's source, a block at a time. Stored and MSZIP
// data take exactly one block per call; LZX and Quantum read one continuous
// bit stream across blocks. Memory is allocated once per folder and bounded by
// the window size, never by the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "BitReader.h"

class CFolderDecoder {
 public:
  virtual ~CFolderDecoder() = default;
  // Starts a folder over with this source of compressed blocks.
  virtual bool Start(CInputSource& source) = 0;
  // Produces exactly `size` bytes (one block's output). False on corrupt data;
  // the decoder must then be started again before further use.
  virtual bool DecodeBlock(std::uint8_t* out, std::size_t size) = 0;
};

// A decoder for a folder's typeCompress value, or nullptr for an unknown type
// or window size.
std::unique_ptr<CFolderDecoder> CreateFolderDecoder(std::uint16_t compressionType);
