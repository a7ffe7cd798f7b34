// Random bytes from the ANSI X9.31 Appendix A.2.4 generator with AES-128.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Z4UDApi.h"
#include "Z4UDException.h"

struct gcry_cipher_handle;

namespace Z4UD {

class Z4UD_API X931RNG {
 public:
  // The deterministic part, for known-answer tests: one block per call,
  //   I = AES_K(DT); R = AES_K(I xor V); V = AES_K(R xor I); output R.
  class Z4UD_API Core {
   public:
    static constexpr std::size_t kBlock = 16;
    Core(const unsigned char key[kBlock], const unsigned char seed[kBlock]);
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;
    ~Core();
    void generateBlock(const unsigned char dateTime[kBlock], unsigned char out[kBlock]);
    const unsigned char* seed() const { return m_v; }

   private:
    void encryptBlock(const unsigned char in[kBlock], unsigned char out[kBlock]);
    gcry_cipher_handle* m_aes = nullptr;
    unsigned char m_v[kBlock];
  };

  // Key K and seed V come from the system's strong random source.
  X931RNG();
  // A generator state must never be duplicated: copies would repeat its output.
  X931RNG(const X931RNG&) = delete;
  X931RNG& operator=(const X931RNG&) = delete;
  ~X931RNG();

  // out holds exactly n random bytes afterwards.
  void generateRandom(std::vector<unsigned char>& out, std::size_t n);

 private:
  void nextDateTime(unsigned char dateTime[Core::kBlock]);

  std::unique_ptr<Core> m_core;
  std::uint64_t m_blockCounter = 0;  // with the clock, keeps DT from repeating
};

}  // namespace Z4UD
