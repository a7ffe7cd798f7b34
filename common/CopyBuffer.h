// The one buffer large copies go through.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

class CCopyBuffer {
 public:
  static constexpr std::size_t kLargeSize = 10'240'000;
  static constexpr std::size_t kFallbackSize = 1'024;

  // Zero-filled; falls back to the small size when the large one cannot be had.
  CCopyBuffer() : m_data(new (std::nothrow) unsigned char[kLargeSize]()), m_size(kLargeSize) {
    if (!m_data) {
      m_data.reset(new unsigned char[kFallbackSize]());
      m_size = kFallbackSize;
    }
  }

  unsigned char* Data() { return m_data.get(); }
  std::size_t Size() const { return m_size; }

 private:
  std::unique_ptr<unsigned char[]> m_data;
  std::size_t m_size;
};
