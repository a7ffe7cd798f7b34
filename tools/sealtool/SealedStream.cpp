#include "SealedStream.h"

#include "PasswordKey.h"

namespace {

class CFileSource final : public IChunkSource {
 public:
  explicit CFileSource(std::FILE* file) : m_file(file) {}
  std::int64_t Read(unsigned char* data, std::size_t size) override {
    std::size_t total = 0;
    while (total < size) {
      const std::size_t got = std::fread(data + total, 1, size - total, m_file);
      total += got;
      if (got == 0) {
        if (std::ferror(m_file)) return -1;
        break;
      }
    }
    return static_cast<std::int64_t>(total);
  }

 private:
  std::FILE* m_file;
};

class CFileSink final : public IChunkSink {
 public:
  explicit CFileSink(std::FILE* file) : m_file(file) {}
  bool Write(const unsigned char* data, std::size_t size) override {
    return size == 0 || std::fwrite(data, 1, size, m_file) == size;
  }

 private:
  std::FILE* m_file;
};

ChunkLoopResult Run(ChunkDirection direction, std::FILE* in, std::FILE* out, const std::vector<unsigned char>& key) {
  CFileSource source(in);
  CFileSink sink(out);
  const ChunkKeySource keys = [&key](std::vector<unsigned char>& copy) {
    copy = key;
    return !copy.empty();
  };
  ChunkLoopSettings settings;
  settings.transformThreads = DefaultTransformThreads();
  return RunChunkLoop(direction, source, sink, keys, settings);
}

}  // namespace

std::string KeyDigestOf(const std::vector<unsigned char>& key) {
  char digest[SealedFile::kDigestLength + 1] = {};
  if (key.empty() || Md5Hex(digest, SealedFile::kDigestLength, key.data(), key.size()) != 0) return {};
  return digest;
}

ChunkLoopResult WriteSealed(std::FILE* in, std::FILE* out, const std::vector<unsigned char>& key) {
  const std::string digest = KeyDigestOf(key);
  if (digest.empty()) return ChunkLoopResult::KeyFailed;
  unsigned char header[SealedFile::kHeaderSize];
  FormatSealedHeader(digest.c_str(), header);
  if (std::fwrite(header, 1, sizeof header, out) != sizeof header) return ChunkLoopResult::WriteFailed;
  return Run(ChunkDirection::Encrypt, in, out, key);
}

bool ReadSealedHeader(std::FILE* in, SealedFileHeader& header) {
  unsigned char bytes[SealedFile::kHeaderSize];
  return std::fread(bytes, 1, sizeof bytes, in) == sizeof bytes && ParseSealedHeader(bytes, sizeof bytes, header);
}

ChunkLoopResult WriteOpened(std::FILE* in, std::FILE* out, const std::vector<unsigned char>& key) {
  return Run(ChunkDirection::Decrypt, in, out, key);
}

const char* ChunkLoopReason(ChunkLoopResult result) {
  switch (result) {
    case ChunkLoopResult::Done: return "done";
    case ChunkLoopResult::ReadFailed: return "cannot read the file";
    case ChunkLoopResult::KeyFailed: return "no key";
    case ChunkLoopResult::TransformFailed: return "the cipher failed";
    case ChunkLoopResult::WriteFailed: return "cannot write the result (check the free disk space)";
    case ChunkLoopResult::NoMemory: return "out of memory";
  }
  return "failed";
}
