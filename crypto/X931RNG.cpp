/*
 * Produces random bytes with the X9.31 AES-128 generator. The constructor draws a key and seed
 * from libgcrypt's strong source and gives them to Core, which holds the cipher handle and the
 * state V. generateRandom gets a fresh 16-byte DT from nextDateTime for each block and feeds it to
 * Core::generateBlock, which advances V and returns one output block.
 */
#include "X931RNG.h"

#include <gcrypt.h>

#include <chrono>
#include <cstring>
#include <new>

#include "GcryptSetup.h"
#include "SecureWipe.h"

namespace Z4UD {
namespace {

constexpr std::size_t kBlock = X931RNG::Core::kBlock;

void Xor(const unsigned char* a, const unsigned char* b, unsigned char* out) {
  for (std::size_t i = 0; i < kBlock; ++i) out[i] = a[i] ^ b[i];
}

}  // namespace

X931RNG::Core::Core(const unsigned char key[kBlock], const unsigned char seed[kBlock]) {
  EnsureGcrypt();
  // If setting the key fails, the handle is closed here, because a constructor that throws does
  // not run its own destructor.
  if (gcry_cipher_open(&m_aes, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_ECB, 0) != 0)
    throw Exception(Error::CryptoOperationFailed);
  if (gcry_cipher_setkey(m_aes, key, kBlock) != 0) {
    gcry_cipher_close(m_aes);
    throw Exception(Error::CryptoOperationFailed);
  }
  std::memcpy(m_v, seed, kBlock);
}

X931RNG::Core::~Core() {
  gcry_cipher_close(m_aes);  // libgcrypt wipes the key schedule
  SecureWipe(m_v, kBlock);
}

void X931RNG::Core::encryptBlock(const unsigned char in[kBlock], unsigned char out[kBlock]) {
  if (gcry_cipher_encrypt(m_aes, out, kBlock, in, kBlock) != 0) throw Exception(Error::CryptoOperationFailed);
}

void X931RNG::Core::generateBlock(const unsigned char dateTime[kBlock], unsigned char out[kBlock]) {
  unsigned char i[kBlock], mixed[kBlock], r[kBlock];
  // V is replaced before the output is copied, so each call advances the state exactly once. The
  // temporaries are wiped before returning.
  encryptBlock(dateTime, i);
  Xor(i, m_v, mixed);
  encryptBlock(mixed, r);
  Xor(r, i, mixed);
  encryptBlock(mixed, m_v);
  std::memcpy(out, r, kBlock);
  SecureWipe(i, kBlock);
  SecureWipe(mixed, kBlock);
  SecureWipe(r, kBlock);
}

X931RNG::X931RNG() {
  EnsureGcrypt();
  unsigned char key[kBlock], seed[kBlock];
  // The standard asks for a seed different from the key.
  do {
    gcry_randomize(key, kBlock, GCRY_STRONG_RANDOM);
    gcry_randomize(seed, kBlock, GCRY_STRONG_RANDOM);
  } while (std::memcmp(key, seed, kBlock) == 0);
  // Key and seed are wiped on every exit, and a failed allocation is turned into an Exception.
  try {
    m_core = std::make_unique<Core>(key, seed);
  } catch (const std::bad_alloc&) {
    SecureWipe(key, kBlock);
    SecureWipe(seed, kBlock);
    throw Exception(Error::MemoryAllocationFailed);
  } catch (...) {
    SecureWipe(key, kBlock);
    SecureWipe(seed, kBlock);
    throw;
  }
  SecureWipe(key, kBlock);
  SecureWipe(seed, kBlock);
}

X931RNG::~X931RNG() = default;

// DT: a high-resolution clock reading and this generator's block counter.
void X931RNG::nextDateTime(unsigned char dateTime[kBlock]) {
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  const std::uint64_t counter = m_blockCounter++;
  // Both values are big-endian: bytes 0-7 hold the clock ticks and bytes 8-15 the counter, so
  // counter 1 sets only byte 15.
  for (int b = 0; b < 8; ++b) {
    dateTime[b] = static_cast<unsigned char>(ticks >> (56 - 8 * b));
    dateTime[8 + b] = static_cast<unsigned char>(counter >> (56 - 8 * b));
  }
}

void X931RNG::generateRandom(std::vector<unsigned char>& out, std::size_t n) {
  std::vector<unsigned char> result;
  try {
    result.resize(n);
  } catch (const std::bad_alloc&) {
    throw Exception(Error::MemoryAllocationFailed);
  } catch (const std::length_error&) {
    throw Exception(Error::MemoryAllocationFailed);
  }
  unsigned char dateTime[kBlock], block[kBlock];
  // One block is used per 16 bytes, and the last is cut short. For example, n = 40 uses three
  // blocks and copies 8 bytes from the third, while n = 0 leaves out empty.
  for (std::size_t at = 0; at < n; at += kBlock) {
    nextDateTime(dateTime);
    m_core->generateBlock(dateTime, block);
    std::memcpy(result.data() + at, block, n - at < kBlock ? n - at : kBlock);
  }
  SecureWipe(block, kBlock);
  out.swap(result);
  // After the swap, result holds the previous contents of out, which are wiped before being freed.
  SecureWipe(result.data(), result.size());
}

}  // namespace Z4UD
