// The running state of one Z4Uzezov key stream: the two word tables built by
// the key schedule, both cursors and the registers of a word in progress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Z4UDApi.h"

namespace Z4UD {

// Key-schedule expansion of n bytes into n bytes (a fixed-point logistic map).
// in and out must not overlap.
Z4UD_API void ExpandBytes(const unsigned char* in, std::size_t n, unsigned char* out);

class Z4UD_API KeyStreamState {
 public:
  static constexpr std::size_t kRingB = 128;     // words of TableB the cursor runs through
  static constexpr std::size_t kLookAhead = 256;  // words behind each ring, reached by look-ups only
  static constexpr std::size_t kWordsB = kRingB + kLookAhead;

  // Runs the key schedule over a key of keyLength bytes (at least one).
  // Throws Z4UD::Exception 0xB0000000 when the tables cannot be allocated.
  KeyStreamState(const unsigned char* key, std::size_t keyLength);
  KeyStreamState(const KeyStreamState& other);
  KeyStreamState& operator=(const KeyStreamState&) = delete;
  ~KeyStreamState();

  // Advance the stream by n bytes; in may equal out (in-place), otherwise they must not overlap.
  void encrypt(const unsigned char* in, unsigned char* out, std::size_t n);
  void decrypt(const unsigned char* in, unsigned char* out, std::size_t n);
  // Two distinct streams advanced at once, each over its own bytes in place:
  // the same bytes as first.encrypt (firstData, ..., firstSize) followed by
  // second.encrypt (...). Each word's key waits on the word before it, so one
  // stream leaves the processor mostly idle; the whole words of the two
  // streams are interleaved to fill that time.
  static void encryptTwo(KeyStreamState& first, unsigned char* firstData, std::size_t firstSize,
                         KeyStreamState& second, unsigned char* secondData, std::size_t secondSize);
  static void decryptTwo(KeyStreamState& first, unsigned char* firstData, std::size_t firstSize,
                         KeyStreamState& second, unsigned char* secondData, std::size_t secondSize);

  std::size_t ringWordsA() const { return m_ringA; }
  std::size_t tableWordsA() const { return m_ringA + kLookAhead; }
  std::size_t tableWordsB() const { return kWordsB; }
  const std::uint32_t* tableA() const { return m_tables.get(); }
  const std::uint32_t* tableB() const { return m_tables.get() + tableWordsA(); }

 private:
  template <bool kEncrypt>
  void transform(const unsigned char* in, unsigned char* out, std::size_t n);
  template <bool kEncrypt>
  static void transformTwo(KeyStreamState& first, unsigned char* firstData, std::size_t firstSize,
                           KeyStreamState& second, unsigned char* secondData, std::size_t secondSize);
  template <bool kEncrypt>
  void byteStep(unsigned char in, unsigned char& out);
  void finishWord();
  std::size_t tableWords() const { return tableWordsA() + kWordsB; }

  std::size_t m_ringA;                         // NA = ceil(L / 4) + 128
  std::unique_ptr<std::uint32_t[]> m_tables;  // TableA (NA + 256 words), then TableB (384 words)
  std::size_t m_pa = 0;                        // word cursors
  std::size_t m_pb = 0;
  unsigned int m_byteInWord = 0;               // 0..3: bytes of the current word already done
  std::uint32_t m_partialCipher = 0;           // ciphertext bytes of the word in progress
  unsigned char m_feedback0 = 0;               // plaintext bytes 0 and 2 of it, needed by feedback
  unsigned char m_feedback2 = 0;
};

}  // namespace Z4UD
