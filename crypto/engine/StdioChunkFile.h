// The chunk loop's input and output over stdio files.
#pragma once

#include <cstdio>

#include "ChunkLoop.h"
#include "StdioFile.h"

class CStdioChunkSource : public IChunkSource {
 public:
  explicit CStdioChunkSource(CStdioFile& file) : m_file(file) {}

  // Keeps reading until the request is filled, so that a short read can only
  // mean the end; an error is told apart from the end instead of ending quietly.
  std::int64_t Read(unsigned char* data, std::size_t size) override {
    std::size_t total = 0;
    while (total < size) {
      const std::size_t got = std::fread(data + total, 1, size - total, m_file.Get());
      total += got;
      if (got == 0) {
        if (std::ferror(m_file.Get())) return -1;
        break;
      }
    }
    return static_cast<std::int64_t>(total);
  }

 private:
  CStdioFile& m_file;
};

class CStdioChunkSink : public IChunkSink {
 public:
  explicit CStdioChunkSink(CStdioFile& file) : m_file(file) {}
  bool Write(const unsigned char* data, std::size_t size) override { return m_file.Write(data, size); }

 private:
  CStdioFile& m_file;
};
