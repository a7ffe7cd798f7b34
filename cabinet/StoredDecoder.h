// Blocks stored without compression.
#pragma once

#include "FolderDecoder.h"

class CStoredDecoder final : public CFolderDecoder {
 public:
  bool Start(CInputSource& source) override;
  bool DecodeBlock(std::uint8_t* out, std::size_t size) override;

 private:
  CInputSource* m_source = nullptr;
};
