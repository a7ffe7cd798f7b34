#include "ChunkLoop.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "PortableThreads.h"
#include "SecureWipe.h"

// Without printf: on Windows it would link MinGW's whole formatter into Unsealer.
void ReportLibraryError(const Z4UD::Exception& error) {
  char code[2 * sizeof(unsigned) + 1];
  *std::to_chars(code, code + sizeof code - 1, static_cast<unsigned>(error.getErrorNo()), 16).ptr = '\0';
  std::fputs("Error Code=", stdout);
  std::fputs(code, stdout);
  std::fputc('\n', stdout);
  std::fputs(error.getErrorMessage().c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// --- one chunk -----------------------------------------------------------------

bool CChunkCipher::Begin(const std::vector<unsigned char>& key) {
  End();
  try {
    m_cipher.emplace(static_cast<unsigned int>(8 * key.size()), key);
    m_cipher->createKeyStream();
    return true;
  } catch (const Z4UD::Exception& error) {
    ReportLibraryError(error);
  } catch (const std::bad_alloc&) {
  }
  m_cipher.reset();
  return false;
}

bool CChunkCipher::Apply(ChunkDirection direction, unsigned char* data, std::size_t size) {
  if (!m_cipher) return false;
  try {
    if (direction == ChunkDirection::Encrypt)
      m_cipher->encryptInPlace(data, size);
    else
      m_cipher->decryptInPlace(data, size);
    return true;
  } catch (const Z4UD::Exception& error) {
    ReportLibraryError(error);
  } catch (const std::bad_alloc&) {
  }
  return false;
}

bool CChunkCipher::ApplyTwo(ChunkDirection direction, CChunkCipher& first, unsigned char* firstData,
                            std::size_t firstSize, CChunkCipher& second, unsigned char* secondData,
                            std::size_t secondSize) {
  if (!first.m_cipher || !second.m_cipher) return false;
  try {
    if (direction == ChunkDirection::Encrypt)
      first.m_cipher->encryptTwoInPlace(firstData, firstSize, *second.m_cipher, secondData, secondSize);
    else
      first.m_cipher->decryptTwoInPlace(firstData, firstSize, *second.m_cipher, secondData, secondSize);
    return true;
  } catch (const Z4UD::Exception& error) {
    ReportLibraryError(error);
  } catch (const std::bad_alloc&) {
  }
  return false;
}

void CChunkCipher::End() {
  if (m_cipher) {
    m_cipher->releaseKeyStream();
    m_cipher.reset();
  }
}

namespace {

std::int64_t TransformChunk(ChunkDirection direction, const unsigned char* input, unsigned char* output, std::size_t n,
                            const std::vector<unsigned char>& key) {
  if (input != output) std::memmove(output, input, n);
  CChunkCipher cipher;
  if (!cipher.Begin(key) || !cipher.Apply(direction, output, n)) return -1;
  return static_cast<std::int64_t>(n);
}

}  // namespace

std::int64_t EncryptChunk(const unsigned char* input, unsigned char* output, std::size_t n,
                          const std::vector<unsigned char>& key) {
  return TransformChunk(ChunkDirection::Encrypt, input, output, n, key);
}

std::int64_t DecryptChunk(const unsigned char* input, unsigned char* output, std::size_t n,
                          const std::vector<unsigned char>& key) {
  return TransformChunk(ChunkDirection::Decrypt, input, output, n, key);
}

unsigned DefaultTransformThreads() {
  // One thread transforming two chunks at a time outruns writing them, and
  // leaves the other processor to the reader and the writer. A second one
  // would cost two more chunk buffers (20 MB) and wait on the disk.
  return 1;
}

// --- the loop on the calling thread ------------------------------------------------

namespace {

std::unique_ptr<unsigned char[]> TryAllocate(std::size_t size) {
  return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[size]());
}

ChunkLoopResult RunSequential(ChunkDirection direction, IChunkSource& source, IChunkSink& sink,
                              const ChunkKeySource& keys, std::size_t chunkSize, std::size_t bufferSize) {
  if (bufferSize == 0) bufferSize = chunkSize;
  std::unique_ptr<unsigned char[]> buffer = TryAllocate(bufferSize);
  if (!buffer) buffer = TryAllocate(bufferSize = kFallbackBufferSize);
  if (!buffer) return ChunkLoopResult::NoMemory;

  ChunkLoopResult result = ChunkLoopResult::Done;
  CChunkCipher cipher;
  std::vector<unsigned char> key;
  bool streamLive = false;
  std::size_t chunkUsed = 0;  // bytes of the current chunk already transformed
  for (;;) {
    const std::int64_t got = source.Read(buffer.get(), bufferSize);
    if (got < 0) {
      result = ChunkLoopResult::ReadFailed;
      break;
    }
    const std::size_t n = static_cast<std::size_t>(got);
    // A buffer may end inside a chunk or span several: the key stream restarts
    // exactly at every chunk boundary of the plaintext.
    for (std::size_t done = 0; done < n && result == ChunkLoopResult::Done;) {
      if (!streamLive) {
        key.clear();
        if (!keys(key)) {
          result = ChunkLoopResult::KeyFailed;
        } else if (!cipher.Begin(key)) {
          result = ChunkLoopResult::TransformFailed;
        }
        Z4UD::SecureWipe(key.data(), key.size());
        key.clear();
        streamLive = result == ChunkLoopResult::Done;
        chunkUsed = 0;
        if (!streamLive) break;
      }
      const std::size_t piece = std::min(n - done, chunkSize - chunkUsed);
      if (!cipher.Apply(direction, buffer.get() + done, piece)) {
        result = ChunkLoopResult::TransformFailed;
        break;
      }
      done += piece;
      chunkUsed += piece;
      if (chunkUsed == chunkSize) {
        cipher.End();
        streamLive = false;
      }
    }
    if (result != ChunkLoopResult::Done) break;
    if (n > 0 && !sink.Write(buffer.get(), n)) {
      result = ChunkLoopResult::WriteFailed;
      break;
    }
    if (n < bufferSize) break;  // the input's end
  }
  Z4UD::SecureWipe(buffer.get(), bufferSize);
  return result;
}

// --- the loop with a reader and transform threads ---------------------------------
//
// Chunk i lives in slot i % slots. The reader fills slots in chunk order, the
// transform threads take chunks in order, two consecutive ones at a time, and
// the calling thread writes them in order and frees their slots. A failure is
// recorded at its chunk; the writer stops there, so the outcome is that of the
// sequential loop. A thread claims its chunks only once both are read, so no
// thread holds a chunk while it waits, and the writer always reaches the
// oldest unwritten chunk.

class CParallelLoop {
 public:
  CParallelLoop(ChunkDirection direction, IChunkSource& source, IChunkSink& sink, const ChunkKeySource& keys,
                std::size_t chunkSize, unsigned threads)
      : m_direction(direction), m_source(source), m_sink(sink), m_keys(keys), m_chunkSize(chunkSize),
        m_threads(threads) {}

  ~CParallelLoop() {
    for (Slot& slot : m_slots) {
      if (slot.data) Z4UD::SecureWipe(slot.data.get(), m_chunkSize);
      Z4UD::SecureWipe(slot.key.data(), slot.key.size());
    }
  }

  // False when the buffers or threads cannot be had; nothing has been read then.
  bool Prepare() {
    m_slots.resize(2 * static_cast<std::size_t>(m_threads) + 2);
    for (Slot& slot : m_slots) {
      slot.data = TryAllocate(m_chunkSize);
      if (!slot.data) return false;
    }
    try {
      m_workers.emplace_back([this] { ReaderMain(); });
      for (unsigned i = 0; i < m_threads; ++i) m_workers.emplace_back([this] { TransformMain(); });
    } catch (...) {
      Stop();
      return false;
    }
    return true;
  }

  ChunkLoopResult Run() {
    {
      CLockGuard lock(m_mutex);
      m_started = true;
    }
    m_changed.notify_all();
    ChunkLoopResult result = ChunkLoopResult::Done;
    for (std::int64_t index = 0;; ++index) {
      Slot& slot = SlotOf(index);
      {
        CUniqueLock lock(m_mutex);
        m_changed.wait(lock, [&] {
          return (slot.index == index && (slot.state == State::Done || slot.state == State::Failed)) ||
                 (m_readerEnded && index >= m_readEnd);
        });
        if (slot.index != index || slot.state != State::Done) {
          result = slot.index == index ? ChunkLoopResult::TransformFailed : m_readResult;
          break;
        }
      }
      const bool written = m_sink.Write(slot.data.get(), slot.size);
      {
        CLockGuard lock(m_mutex);
        slot.state = State::Free;
        slot.index = -1;
      }
      m_changed.notify_all();
      if (!written) {
        result = ChunkLoopResult::WriteFailed;
        break;
      }
    }
    Stop();
    return result;
  }

 private:
  enum class State { Free, Filled, Transforming, Done, Failed };
  struct Slot {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
    std::vector<unsigned char> key;
    std::int64_t index = -1;
    State state = State::Free;
  };

  Slot& SlotOf(std::int64_t index) { return m_slots[static_cast<std::size_t>(index) % m_slots.size()]; }

  void Stop() {
    {
      CLockGuard lock(m_mutex);
      m_abort = true;
    }
    m_changed.notify_all();
    for (CThread& worker : m_workers) worker.join();
    m_workers.clear();
  }

  void EndReading(std::int64_t end, ChunkLoopResult result) {
    {
      CLockGuard lock(m_mutex);
      m_readerEnded = true;
      m_readEnd = end;
      m_readResult = result;
    }
    m_changed.notify_all();
  }

  void ReaderMain() {
    for (std::int64_t index = 0;; ++index) {
      Slot& slot = SlotOf(index);
      {
        CUniqueLock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_abort || (m_started && slot.state == State::Free); });
        if (m_abort) return;
      }
      // The slot is ours until it is marked Filled.
      const std::int64_t got = m_source.Read(slot.data.get(), m_chunkSize);
      if (got < 0) return EndReading(index, ChunkLoopResult::ReadFailed);
      if (got == 0) return EndReading(index, ChunkLoopResult::Done);
      slot.size = static_cast<std::size_t>(got);
      slot.key.clear();
      if (!m_keys(slot.key)) {
        Z4UD::SecureWipe(slot.key.data(), slot.key.size());
        return EndReading(index, ChunkLoopResult::KeyFailed);
      }
      {
        CLockGuard lock(m_mutex);
        slot.index = index;
        slot.state = State::Filled;
      }
      m_changed.notify_all();
      if (slot.size < m_chunkSize) return EndReading(index + 1, ChunkLoopResult::Done);
    }
  }

  bool IsFilled(std::int64_t index) {
    const Slot& slot = SlotOf(index);
    return slot.index == index && slot.state == State::Filled;
  }

  void TransformMain() {
    CChunkCipher first, second;
    CUniqueLock lock(m_mutex);
    for (;;) {
      // Another thread may take the awaited chunks meanwhile: look again at
      // whichever chunk is next every time. One chunk alone only at the end.
      int take = 0;
      m_changed.wait(lock, [&] {
        if (m_abort || (m_readerEnded && m_nextTransform >= m_readEnd)) return true;
        if (!IsFilled(m_nextTransform)) return false;
        if (IsFilled(m_nextTransform + 1))
          take = 2;
        else if (m_readerEnded && m_nextTransform + 1 >= m_readEnd)
          take = 1;
        return take != 0;
      });
      if (take == 0) return;
      Slot* const a = &SlotOf(m_nextTransform++);
      Slot* const b = take == 2 ? &SlotOf(m_nextTransform++) : nullptr;
      a->state = State::Transforming;
      if (b) b->state = State::Transforming;
      lock.unlock();

      bool okA = first.Begin(a->key);
      bool okB = b != nullptr && second.Begin(b->key);
      if (okA && okB) {
        okA = okB = CChunkCipher::ApplyTwo(m_direction, first, a->data.get(), a->size, second, b->data.get(), b->size);
      } else {
        // A chunk whose cipher cannot start fails alone; its partner still counts
        // when it comes first.
        if (okA) okA = first.Apply(m_direction, a->data.get(), a->size);
        if (okB) okB = second.Apply(m_direction, b->data.get(), b->size);
      }
      first.End();
      second.End();
      for (Slot* slot : {a, b}) {
        if (!slot) continue;
        Z4UD::SecureWipe(slot->key.data(), slot->key.size());
        slot->key.clear();
      }

      lock.lock();
      a->state = okA ? State::Done : State::Failed;
      if (b) b->state = okB ? State::Done : State::Failed;
      m_changed.notify_all();
    }
  }

  const ChunkDirection m_direction;
  IChunkSource& m_source;
  IChunkSink& m_sink;
  const ChunkKeySource& m_keys;
  const std::size_t m_chunkSize;
  const unsigned m_threads;

  std::vector<Slot> m_slots;
  std::vector<CThread> m_workers;
  CMutex m_mutex;
  CConditionVariable m_changed;
  bool m_started = false;  // the reader waits for it, so a failed start has read nothing
  bool m_abort = false;
  bool m_readerEnded = false;
  std::int64_t m_readEnd = 0;  // first chunk the reader did not produce
  ChunkLoopResult m_readResult = ChunkLoopResult::Done;
  std::int64_t m_nextTransform = 0;
};

}  // namespace

ChunkLoopResult RunChunkLoop(ChunkDirection direction, IChunkSource& source, IChunkSink& sink,
                             const ChunkKeySource& keys, const ChunkLoopSettings& settings) {
  const std::size_t chunkSize = settings.chunkSize > 0 ? settings.chunkSize : SealedFile::kChunkSize;
  if (settings.transformThreads > 0) {
    auto loop = std::unique_ptr<CParallelLoop>(new (std::nothrow) CParallelLoop(
        direction, source, sink, keys, chunkSize, settings.transformThreads));
    bool prepared = false;
    try {
      prepared = loop && loop->Prepare();
    } catch (const std::bad_alloc&) {
    }
    if (prepared) return loop->Run();
  }
  return RunSequential(direction, source, sink, keys, chunkSize, settings.bufferSize);
}
