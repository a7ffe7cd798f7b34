#include "KeyStreamState.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "SecureWipe.h"
#include "Z4UDException.h"

namespace Z4UD {
namespace {

constexpr std::int64_t kMapScale = 1'000'000'000;
constexpr std::size_t kTableBBytes = KeyStreamState::kWordsB * 4;

std::int64_t Map(std::int64_t x) {
  while (x >= kMapScale) x /= 10;
  return (4 * x * (kMapScale - x)) / kMapScale;
}

inline std::uint32_t LoadLE(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big)
    v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  return v;
}

inline void StoreLE(unsigned char* p, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::big)
    v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  std::memcpy(p, &v, 4);
}

// A byte buffer that is wiped before it is freed.
struct WipedBytes {
  explicit WipedBytes(std::size_t n) : data(new unsigned char[n]()), size(n) {}
  ~WipedBytes() { SecureWipe(data.get(), size); }
  std::unique_ptr<unsigned char[]> data;
  std::size_t size;
};

}  // namespace

void ExpandBytes(const unsigned char* in, std::size_t n, unsigned char* out) {
  std::memset(out, 0, n);
  std::int64_t x = 400'001'000;
  unsigned char sum = 0;
  unsigned char total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    x = Map(x + (static_cast<std::int64_t>(i % 256) + in[i]) * 256);
    out[i] = static_cast<unsigned char>(out[i] + x % 256 + sum);
    sum = static_cast<unsigned char>(sum + in[i]);
    x = Map(x + (static_cast<std::int64_t>(out[i]) + sum) * 4096);
    out[n - 1 - i] = static_cast<unsigned char>(out[n - 1 - i] + x % 256 + total);
    total = static_cast<unsigned char>(total + out[i]);
  }
}

KeyStreamState::KeyStreamState(const unsigned char* key, std::size_t keyLength)
    : m_ringA((keyLength + 3) / 4 + KeyStreamState::kRingB) {
  try {
    const std::size_t scheduleBytes = 4 * ((keyLength + 3) / 4) + kTableBBytes;
    m_tables.reset(new std::uint32_t[tableWords()]);

    WipedBytes work(scheduleBytes);
    WipedBytes expanded(scheduleBytes);
    StoreLE(work.data.get(), static_cast<std::uint32_t>(keyLength));
    std::memcpy(work.data.get() + 4, key, keyLength);
    ExpandBytes(work.data.get(), scheduleBytes, expanded.data.get());
    std::uint32_t* a = m_tables.get();
    for (std::size_t k = 0; k < tableWordsA(); ++k) a[k] = LoadLE(expanded.data.get() + 4 * k);

    std::memset(work.data.get(), 0, scheduleBytes);
    std::memcpy(work.data.get(), expanded.data.get(), kTableBBytes);
    ExpandBytes(work.data.get(), kTableBBytes, expanded.data.get());
    std::uint32_t* b = a + tableWordsA();
    for (std::size_t k = 0; k < kWordsB; ++k) b[k] = LoadLE(expanded.data.get() + 4 * k);
  } catch (const std::bad_alloc&) {
    if (m_tables) SecureWipe(m_tables.get(), tableWords() * 4);
    throw Exception(Error::MemoryAllocationFailed);
  }
}

KeyStreamState::KeyStreamState(const KeyStreamState& other)
    : m_ringA(other.m_ringA),
      m_pa(other.m_pa),
      m_pb(other.m_pb),
      m_byteInWord(other.m_byteInWord),
      m_partialCipher(other.m_partialCipher),
      m_feedback0(other.m_feedback0),
      m_feedback2(other.m_feedback2) {
  try {
    m_tables.reset(new std::uint32_t[tableWords()]);
  } catch (const std::bad_alloc&) {
    throw Exception(Error::MemoryAllocationFailed);
  }
  std::memcpy(m_tables.get(), other.m_tables.get(), tableWords() * 4);
}

KeyStreamState::~KeyStreamState() {
  SecureWipe(m_tables.get(), tableWords() * 4);
  m_partialCipher = 0;
  m_feedback0 = m_feedback2 = 0;
}

void KeyStreamState::encrypt(const unsigned char* in, unsigned char* out, std::size_t n) {
  transform<true>(in, out, n);
}

void KeyStreamState::decrypt(const unsigned char* in, unsigned char* out, std::size_t n) {
  transform<false>(in, out, n);
}

void KeyStreamState::encryptTwo(KeyStreamState& first, unsigned char* firstData, std::size_t firstSize,
                                KeyStreamState& second, unsigned char* secondData, std::size_t secondSize) {
  transformTwo<true>(first, firstData, firstSize, second, secondData, secondSize);
}

void KeyStreamState::decryptTwo(KeyStreamState& first, unsigned char* firstData, std::size_t firstSize,
                                KeyStreamState& second, unsigned char* secondData, std::size_t secondSize) {
  transformTwo<false>(first, firstData, firstSize, second, secondData, secondSize);
}

// Feedback for a completed word: advance both cursors, then rewrite the new
// TableB ring word from the ciphertext and plaintext of the word just done.
void KeyStreamState::finishWord() {
  const std::uint32_t* a = m_tables.get();
  std::uint32_t* b = m_tables.get() + tableWordsA();
  const std::uint32_t c = m_partialCipher;
  // t = (c >> 8) ^ w; only t's bytes 0 and 2 are used.
  const unsigned int indexA = ((c >> 24) ^ m_feedback2) & 0xFF;
  const unsigned int indexB = ((c >> 8) ^ m_feedback0) & 0xFF;
  if (++m_pa == m_ringA) m_pa = 0;
  if (++m_pb == kRingB) m_pb = 0;
  b[m_pb] = a[m_pa + indexA] ^ b[m_pb + indexB] ^ c;
  m_byteInWord = 0;
  m_partialCipher = 0;
  m_feedback0 = m_feedback2 = 0;
}

template <bool kEncrypt>
void KeyStreamState::byteStep(unsigned char in, unsigned char& out) {
  const std::uint32_t* a = m_tables.get();
  const std::uint32_t* b = m_tables.get() + tableWordsA();
  const unsigned int shift = 8 * m_byteInWord;
  const unsigned char keyByte = static_cast<unsigned char>((a[m_pa] ^ b[m_pb]) >> shift);
  const unsigned char result = static_cast<unsigned char>(in ^ keyByte);
  const unsigned char cipher = kEncrypt ? result : in;
  const unsigned char plain = kEncrypt ? in : result;
  out = result;
  m_partialCipher |= static_cast<std::uint32_t>(cipher) << shift;
  if (m_byteInWord == 0) m_feedback0 = plain;
  if (m_byteInWord == 2) m_feedback2 = plain;
  if (++m_byteInWord == 4) finishWord();
}

template <bool kEncrypt>
void KeyStreamState::transform(const unsigned char* in, unsigned char* out, std::size_t n) {
  // Finish a word that an earlier call left open.
  while (n != 0 && m_byteInWord != 0) {
    byteStep<kEncrypt>(*in++, *out++);
    --n;
  }

  // Whole words. The word just written into TableB is the next word's key
  // material, so it is carried in a register instead of being reloaded.
  const std::size_t words = n / 4;
  if (words != 0) {
    const std::uint32_t* const a = m_tables.get();
    std::uint32_t* const b = m_tables.get() + tableWordsA();
    const std::size_t ringA = m_ringA;
    std::size_t pa = m_pa;
    std::size_t pb = m_pb;
    std::uint32_t bCurrent = b[pb];
    for (std::size_t k = 0; k < words; ++k) {
      const std::uint32_t x = LoadLE(in);
      const std::uint32_t keyWord = a[pa] ^ bCurrent;
      const std::uint32_t c = kEncrypt ? (x ^ keyWord) : x;
      const std::uint32_t w = kEncrypt ? x : (x ^ keyWord);
      StoreLE(out, kEncrypt ? c : w);
      if (++pa == ringA) pa = 0;
      if (++pb == kRingB) pb = 0;
      const std::uint32_t t = (c >> 8) ^ w;
      bCurrent = a[pa + ((t >> 16) & 0xFF)] ^ b[pb + (t & 0xFF)] ^ c;
      b[pb] = bCurrent;
      in += 4;
      out += 4;
    }
    m_pa = pa;
    m_pb = pb;
    n -= words * 4;
  }

  // Trailing bytes start a word that a later call may complete.
  while (n != 0) {
    byteStep<kEncrypt>(*in++, *out++);
    --n;
  }
}

template <bool kEncrypt>
void KeyStreamState::transformTwo(KeyStreamState& first, unsigned char* firstData, std::size_t firstSize,
                                  KeyStreamState& second, unsigned char* secondData, std::size_t secondSize) {
  if (&first == &second) {  // one stream: its two parts in order
    first.transform<kEncrypt>(firstData, firstData, firstSize);
    first.transform<kEncrypt>(secondData, secondData, secondSize);
    return;
  }
  // Bring both streams to a word boundary.
  for (KeyStreamState* state : {&first, &second}) {
    unsigned char*& data = state == &first ? firstData : secondData;
    std::size_t& size = state == &first ? firstSize : secondSize;
    const std::size_t head = std::min<std::size_t>(size, (4 - state->m_byteInWord) % 4);
    state->transform<kEncrypt>(data, data, head);
    data += head;
    size -= head;
  }

  // The word loop of transform, twice over, one step of each stream in turn.
  const std::size_t words = std::min(firstSize, secondSize) / 4;
  if (words != 0) {
    const std::uint32_t* const a1 = first.m_tables.get();
    std::uint32_t* const b1 = first.m_tables.get() + first.tableWordsA();
    const std::uint32_t* const a2 = second.m_tables.get();
    std::uint32_t* const b2 = second.m_tables.get() + second.tableWordsA();
    const std::size_t ring1 = first.m_ringA;
    const std::size_t ring2 = second.m_ringA;
    std::size_t pa1 = first.m_pa, pb1 = first.m_pb;
    std::size_t pa2 = second.m_pa, pb2 = second.m_pb;
    std::uint32_t bCurrent1 = b1[pb1];
    std::uint32_t bCurrent2 = b2[pb2];
    unsigned char* p1 = firstData;
    unsigned char* p2 = secondData;
    for (std::size_t k = 0; k < words; ++k) {
      const std::uint32_t x1 = LoadLE(p1);
      const std::uint32_t x2 = LoadLE(p2);
      const std::uint32_t key1 = a1[pa1] ^ bCurrent1;
      const std::uint32_t key2 = a2[pa2] ^ bCurrent2;
      const std::uint32_t c1 = kEncrypt ? (x1 ^ key1) : x1;
      const std::uint32_t w1 = kEncrypt ? x1 : (x1 ^ key1);
      const std::uint32_t c2 = kEncrypt ? (x2 ^ key2) : x2;
      const std::uint32_t w2 = kEncrypt ? x2 : (x2 ^ key2);
      StoreLE(p1, kEncrypt ? c1 : w1);
      StoreLE(p2, kEncrypt ? c2 : w2);
      if (++pa1 == ring1) pa1 = 0;
      if (++pb1 == kRingB) pb1 = 0;
      if (++pa2 == ring2) pa2 = 0;
      if (++pb2 == kRingB) pb2 = 0;
      const std::uint32_t t1 = (c1 >> 8) ^ w1;
      const std::uint32_t t2 = (c2 >> 8) ^ w2;
      bCurrent1 = a1[pa1 + ((t1 >> 16) & 0xFF)] ^ b1[pb1 + (t1 & 0xFF)] ^ c1;
      bCurrent2 = a2[pa2 + ((t2 >> 16) & 0xFF)] ^ b2[pb2 + (t2 & 0xFF)] ^ c2;
      b1[pb1] = bCurrent1;
      b2[pb2] = bCurrent2;
      p1 += 4;
      p2 += 4;
    }
    first.m_pa = pa1;
    first.m_pb = pb1;
    second.m_pa = pa2;
    second.m_pb = pb2;
    firstData += words * 4;
    secondData += words * 4;
    firstSize -= words * 4;
    secondSize -= words * 4;
  }

  // What one stream has beyond the other's end, and trailing bytes.
  first.transform<kEncrypt>(firstData, firstData, firstSize);
  second.transform<kEncrypt>(secondData, secondData, secondSize);
}

}  // namespace Z4UD
