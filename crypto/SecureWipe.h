// Zeroing that the optimiser may not drop because the memory is freed next.
#pragma once

#include <cstddef>

namespace Z4UD {

inline void SecureWipe(void* data, std::size_t size) {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

}  // namespace Z4UD
