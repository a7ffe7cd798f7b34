// The chunk loop: chunk framing against the cipher API used chunk by chunk,
// equal bytes whatever the threads and buffers, and failures in chunk order.
#include "ChunkLoop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ChunkByChunk.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng());
  return out;
}

// Input from memory, in pieces no larger than `piece` (the loop must not rely
// on one read filling a chunk), failing at byte `failAt` when set.
class MemorySource : public IChunkSource {
 public:
  explicit MemorySource(const Bytes& data, std::size_t piece = SIZE_MAX, std::size_t failAt = SIZE_MAX)
      : m_data(data), m_piece(piece), m_failAt(failAt) {}
  std::int64_t Read(unsigned char* data, std::size_t size) override {
    std::size_t total = 0;
    while (total < size && m_pos < m_data.size()) {
      if (m_pos >= m_failAt) return -1;
      const std::size_t n = std::min({size - total, m_piece, m_data.size() - m_pos, m_failAt - m_pos});
      std::memcpy(data + total, m_data.data() + m_pos, n);
      m_pos += n;
      total += n;
    }
    return static_cast<std::int64_t>(total);
  }

 private:
  const Bytes& m_data;
  std::size_t m_piece, m_failAt, m_pos = 0;
};

// Output to memory, refusing every write once `limit` bytes are reached.
class MemorySink : public IChunkSink {
 public:
  explicit MemorySink(std::size_t limit = SIZE_MAX) : m_limit(limit) {}
  bool Write(const unsigned char* data, std::size_t size) override {
    if (bytes.size() + size > m_limit) return false;
    bytes.insert(bytes.end(), data, data + size);
    return true;
  }
  Bytes bytes;

 private:
  std::size_t m_limit;
};

// Key k for chunk k; fails at chunk `failAt`; `badAt` gives an empty key there.
struct KeyCounter {
  std::size_t failAt = SIZE_MAX, badAt = SIZE_MAX, calls = 0;
  ChunkKeySource Source() {
    return [this](Bytes& key) {
      const std::size_t chunk = calls++;
      if (chunk == failAt) return false;
      key = chunk == badAt ? Bytes() : KeyFor(chunk);
      return true;
    };
  }
  static Bytes KeyFor(std::size_t chunk) {
    Bytes key(16, 0x5A);
    key[0] = static_cast<unsigned char>(chunk);
    return key;
  }
};

Bytes RunLoop(ChunkDirection direction, const Bytes& in, const ChunkLoopSettings& settings,
              std::size_t readPiece = SIZE_MAX) {
  MemorySource source(in, readPiece);
  MemorySink sink;
  KeyCounter keys;
  EXPECT_EQ(RunChunkLoop(direction, source, sink, keys.Source(), settings), ChunkLoopResult::Done);
  return sink.bytes;
}

ChunkLoopSettings Settings(std::size_t chunk, unsigned threads, std::size_t buffer = 0) {
  ChunkLoopSettings s;
  s.chunkSize = chunk;
  s.transformThreads = threads;
  s.bufferSize = buffer;
  return s;
}

TEST(ChunkLoop, EveryWayOfRunningGivesTheChunkByChunkBytes) {
  constexpr std::size_t kChunk = 4096;
  const struct {
    const char* what;
    ChunkLoopSettings settings;
  } ways[] = {
      {"sequential, one chunk per buffer", Settings(kChunk, 0)},
      {"sequential, 1,024-byte buffers", Settings(kChunk, 0, 1024)},
      {"sequential, buffers across chunk ends", Settings(kChunk, 0, 1000)},
      {"sequential, buffers of three chunks", Settings(kChunk, 0, 3 * kChunk + 7)},
      {"one transform thread", Settings(kChunk, 1)},
      {"three transform threads", Settings(kChunk, 3)},
  };
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1, 2 * kChunk + 5,
                                 17 * kChunk + 333}) {
    const Bytes plain = RandomBytes(size, static_cast<unsigned>(size));
    const Bytes sealed = ChunkByChunk(ChunkDirection::Encrypt, plain, kChunk, KeyCounter::KeyFor);
    for (const auto& way : ways) {
      for (const std::size_t piece : {SIZE_MAX, std::size_t{777}}) {
        EXPECT_EQ(RunLoop(ChunkDirection::Encrypt, plain, way.settings, piece), sealed) << way.what << ", " << size << " bytes";
        EXPECT_EQ(RunLoop(ChunkDirection::Decrypt, sealed, way.settings, piece), plain) << way.what << ", " << size << " bytes";
      }
    }
  }
}

TEST(ChunkLoop, FullSizeChunksMatchTheCipherAndDependOnTheChunkSize) {
  const Bytes plain = RandomBytes(2 * SealedFile::kChunkSize + 5, 7);
  const Bytes sealed = ChunkByChunk(ChunkDirection::Encrypt, plain, SealedFile::kChunkSize, KeyCounter::KeyFor);
  EXPECT_EQ(RunLoop(ChunkDirection::Encrypt, plain, Settings(SealedFile::kChunkSize, DefaultTransformThreads())), sealed);
  EXPECT_EQ(RunLoop(ChunkDirection::Encrypt, plain, Settings(SealedFile::kChunkSize, 0, kFallbackBufferSize)), sealed);
  EXPECT_EQ(RunLoop(ChunkDirection::Decrypt, sealed, Settings(SealedFile::kChunkSize, 2)), plain);
  ASSERT_EQ(sealed.size(), plain.size());
  // Opening with another chunk size does not restore the plaintext.
  const Bytes wrong = RunLoop(ChunkDirection::Decrypt, sealed, Settings(1024, 0));
  ASSERT_EQ(wrong.size(), plain.size());
  EXPECT_EQ(std::memcmp(wrong.data(), plain.data(), 1024), 0) << "the first 1,024 bytes share the key stream";
  EXPECT_NE(wrong, plain);
}

TEST(ChunkLoop, StopsAtTheFirstFailureInChunkOrder) {
  constexpr std::size_t kChunk = 4096;
  const Bytes plain = RandomBytes(10 * kChunk + 100, 3);
  const Bytes sealed = ChunkByChunk(ChunkDirection::Encrypt, plain, kChunk, KeyCounter::KeyFor);
  const struct {
    const char* what;
    std::size_t readFailAt, keyFailAt, badKeyAt, writeLimit;
    ChunkLoopResult expected;
    std::size_t chunksWritten;  // whole chunks that reached the output before the stop
  } cases[] = {
      {"read error in chunk 4", 4 * kChunk + 10, SIZE_MAX, SIZE_MAX, SIZE_MAX, ChunkLoopResult::ReadFailed, 4},
      {"read error at the start", 0, SIZE_MAX, SIZE_MAX, SIZE_MAX, ChunkLoopResult::ReadFailed, 0},
      {"no key for chunk 6", SIZE_MAX, 6, SIZE_MAX, SIZE_MAX, ChunkLoopResult::KeyFailed, 6},
      {"cipher refuses chunk 2", SIZE_MAX, SIZE_MAX, 2, SIZE_MAX, ChunkLoopResult::TransformFailed, 2},
      // Chunks 2 and 3 go through one thread together: 2 still reaches the output.
      {"cipher refuses chunk 3", SIZE_MAX, SIZE_MAX, 3, SIZE_MAX, ChunkLoopResult::TransformFailed, 3},
      {"cipher refuses the last chunk", SIZE_MAX, SIZE_MAX, 10, SIZE_MAX, ChunkLoopResult::TransformFailed, 10},
      {"output full in chunk 3", SIZE_MAX, SIZE_MAX, SIZE_MAX, 3 * kChunk + 1, ChunkLoopResult::WriteFailed, 3},
      {"cipher refuses chunk 7 after no key for 5", SIZE_MAX, 5, 7, SIZE_MAX, ChunkLoopResult::KeyFailed, 5},
  };
  for (const unsigned threads : {0u, 1u, 3u}) {
    for (const auto& c : cases) {
      MemorySource source(plain, SIZE_MAX, c.readFailAt);
      MemorySink sink(c.writeLimit);
      KeyCounter keys;
      keys.failAt = c.keyFailAt;
      keys.badAt = c.badKeyAt;
      testing::internal::CaptureStdout();
      EXPECT_EQ(RunChunkLoop(ChunkDirection::Encrypt, source, sink, keys.Source(), Settings(kChunk, threads)), c.expected)
          << c.what << ", " << threads << " threads";
      const std::string printed = testing::internal::GetCapturedStdout();
      if (c.expected == ChunkLoopResult::TransformFailed) {
        EXPECT_EQ(printed, "Error Code=90000001\nKey bits are invalid.\n") << c.what;
      }
      EXPECT_EQ(sink.bytes, Bytes(sealed.begin(), sealed.begin() + c.chunksWritten * kChunk))
          << c.what << ", " << threads << " threads";
    }
  }
}

TEST(ChunkTransform, OneChunkEqualsOneCipherCallInPlaceOrNot) {
  const Bytes key = KeyCounter::KeyFor(0);
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000},
                              std::size_t{(1 << 20) + 3}}) {
    const Bytes plain = RandomBytes(n, 11);
    const Bytes expected = ChunkByChunk(ChunkDirection::Encrypt, plain, n == 0 ? 1 : n, KeyCounter::KeyFor);
    Bytes out(n);
    EXPECT_EQ(EncryptChunk(plain.data(), out.data(), n, key), static_cast<std::int64_t>(n));
    EXPECT_EQ(out, expected) << n;
    Bytes inPlace = expected;
    EXPECT_EQ(DecryptChunk(inPlace.data(), inPlace.data(), n, key), static_cast<std::int64_t>(n));
    EXPECT_EQ(inPlace, plain) << n;
  }
  Bytes data(8, 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(EncryptChunk(data.data(), data.data(), data.size(), Bytes()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error Code=90000001\nKey bits are invalid.\n");
}

}  // namespace
