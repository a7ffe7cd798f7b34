// MSZIP: each block is "CK" and a raw deflate stream that ends in the block and
// may refer back into the previous 32 KB of the folder's output.
#pragma once

#include <cstdint>
#include <vector>

#include <zlib.h>

#include "FolderDecoder.h"

class CMszipDecoder final : public CFolderDecoder {
 public:
  CMszipDecoder();
  ~CMszipDecoder() override;
  CMszipDecoder(const CMszipDecoder&) = delete;
  CMszipDecoder& operator=(const CMszipDecoder&) = delete;

  bool Start(CInputSource& source) override;
  bool DecodeBlock(std::uint8_t* out, std::size_t size) override;

 private:
  void Remember(const std::uint8_t* out, std::size_t size);

  CInputSource* m_source = nullptr;
  z_stream m_stream{};
  bool m_ready = false;
  std::vector<std::uint8_t> m_history;  // the last 32 KB of output
  std::size_t m_historySize = 0;
};
