// The body of a sealed file: the plaintext cut into chunks of kChunkSize bytes,
// each transformed under a fresh Z4Uzezov key stream. Sealing and opening run
// the same loop with the cipher's two directions.
//
// Chunks are independent, so the loop may read, transform and write different
// chunks at the same time and transform several at once; the bytes written are
// always those of the plain one-chunk-after-another loop. Memory is bounded by
// a few chunk buffers, whatever the file size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "SealedFileFormat.h"
#include "Z4Uzezov.h"

enum class ChunkDirection { Encrypt, Decrypt };

// Writes a library failure to standard output: "Error Code=" and the number in
// hexadecimal, then the message, one line each.
void ReportLibraryError(const Z4UD::Exception& error);

// One chunk under a fresh key stream (key bits = 8 x key length): `n` bytes
// from `input` to `output` (which may be the same memory). Returns n, or -1
// after reporting a library failure (or when memory runs out).
std::int64_t EncryptChunk(const unsigned char* input, unsigned char* output, std::size_t n,
                          const std::vector<unsigned char>& key);
std::int64_t DecryptChunk(const unsigned char* input, unsigned char* output, std::size_t n,
                          const std::vector<unsigned char>& key);

// The key stream of one chunk, fed in pieces of any size, transformed where
// they lie.
class CChunkCipher {
 public:
  CChunkCipher() = default;
  CChunkCipher(const CChunkCipher&) = delete;
  CChunkCipher& operator=(const CChunkCipher&) = delete;
  ~CChunkCipher() { End(); }

  // Starts a key stream at byte 0. False after reporting a failure.
  bool Begin(const std::vector<unsigned char>& key);
  // Transforms `size` bytes in place, continuing the stream.
  bool Apply(ChunkDirection direction, unsigned char* data, std::size_t size);
  // Apply on two begun ciphers at once, each over its own bytes: the same
  // bytes as one Apply after the other, in little more time than one.
  static bool ApplyTwo(ChunkDirection direction, CChunkCipher& first, unsigned char* firstData,
                       std::size_t firstSize, CChunkCipher& second, unsigned char* secondData,
                       std::size_t secondSize);
  // Wipes and releases the stream.
  void End();

 private:
  // Destroyed only as itself: the cipher's destructor is not virtual.
  struct Cipher final : Z4UD::Z4Uzezov {
    using Z4UD::Z4Uzezov::Z4Uzezov;
  };
  std::optional<Cipher> m_cipher;
};

// Where the loop reads from and writes to.
class IChunkSource {
 public:
  // Fills up to `size` bytes; fewer only at the end of the input. -1 on a read error.
  virtual std::int64_t Read(unsigned char* data, std::size_t size) = 0;

 protected:
  ~IChunkSource() = default;
};

class IChunkSink {
 public:
  virtual bool Write(const unsigned char* data, std::size_t size) = 0;

 protected:
  ~IChunkSink() = default;
};

// Gives the key of the next chunk; called once per chunk, in chunk order, on
// one thread at a time. False when no key can be made.
using ChunkKeySource = std::function<bool(std::vector<unsigned char>& key)>;

enum class ChunkLoopResult {
  Done,             // the input's end was reached and everything written
  ReadFailed,       // the input reported an error before its end
  KeyFailed,        // the key source failed
  TransformFailed,  // the cipher failed (reported on standard output)
  WriteFailed,      // the output refused bytes
  NoMemory,         // not even the small buffer could be had
};

struct ChunkLoopSettings {
  // Plaintext bytes per key stream. Only tests change it, to show what a
  // different chunk size does.
  std::size_t chunkSize = SealedFile::kChunkSize;
  // Threads that transform chunks, two at a time each, while the calling
  // thread writes and another reads; 0 runs everything on the calling thread.
  // Each thread holds two chunk buffers, and the reader and the writer one each.
  unsigned transformThreads = 0;
  // Bytes per read and write when everything runs on the calling thread; 0
  // means one chunk. The bytes written do not depend on it.
  std::size_t bufferSize = 0;
};

// Transform threads the engine uses on this machine.
unsigned DefaultTransformThreads();

// Runs the loop until the input's end or the first failure in chunk order;
// the result is then that of the sequential loop. When the threads or the chunk
// buffers cannot be had, falls back to the calling thread and, failing that,
// to buffers of kFallbackBufferSize bytes.
ChunkLoopResult RunChunkLoop(ChunkDirection direction, IChunkSource& source, IChunkSink& sink,
                             const ChunkKeySource& keys, const ChunkLoopSettings& settings = {});

inline constexpr std::size_t kFallbackBufferSize = 1'024;
