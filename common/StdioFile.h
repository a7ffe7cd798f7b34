// A C stdio file that closes itself, with 64-bit positions on every platform.
#pragma once

#include <cstdint>
#include <cstdio>

class CStdioFile {
 public:
  CStdioFile() = default;
  CStdioFile(const char* path, const char* mode) : m_file(std::fopen(path, mode)) {}
  ~CStdioFile() { Close(); }
  CStdioFile(const CStdioFile&) = delete;
  CStdioFile& operator=(const CStdioFile&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  std::FILE* Get() const { return m_file; }

  // Returns false when the file was open and closing it failed (lost buffered data).
  bool Close() {
    if (!m_file) return true;
    const bool ok = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok;
  }

  bool Seek(std::int64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(m_file, offset, origin) == 0;
#else
    return fseeko(m_file, static_cast<off_t>(offset), origin) == 0;
#endif
  }

  std::int64_t Tell() const {
#ifdef _WIN32
    return _ftelli64(m_file);
#else
    return static_cast<std::int64_t>(ftello(m_file));
#endif
  }

  // Size of the file, leaving the position at its end; -1 when it cannot be told.
  std::int64_t SeekEnd() { return Seek(0, SEEK_END) ? Tell() : -1; }

  bool Read(void* data, std::size_t size) { return size == 0 || std::fread(data, 1, size, m_file) == size; }
  bool Write(const void* data, std::size_t size) { return size == 0 || std::fwrite(data, 1, size, m_file) == size; }

  bool ReadU32(std::uint32_t& value) {
    unsigned char b[4];
    if (!Read(b, 4)) return false;
    value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
  }

  bool WriteU32(std::uint32_t value) {
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return Write(b, 4);
  }

 private:
  std::FILE* m_file = nullptr;
};
