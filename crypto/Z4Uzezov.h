// Z4Uzezov: byte-granular stream cipher whose key stream comes from two word
// tables, the second rewritten by ciphertext/plaintext feedback. A stream must
// be decrypted in the order it was encrypted; calls may split it anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "KeyStreamState.h"
#include "SymmetricKey.h"
#include "Z4UDApi.h"
#include "Z4UDException.h"

namespace Z4UD {

class Z4UD_API Z4Uzezov : public SymmetricKey {
 public:
  static constexpr const char* kVersion = "Z4Uzezov-w Version 1.00";
  static constexpr const char* kShortVersion = "Z4Uzezov-w Ver1.00";

  Z4Uzezov();
  Z4Uzezov(unsigned int bits, const std::vector<unsigned char>& key);
  // Copies take the key and, if one is live, their own copy of the key stream
  // at the same position; no two objects share tables.
  Z4Uzezov(const Z4Uzezov& other);
  Z4Uzezov& operator=(const Z4Uzezov& other);
  ~Z4Uzezov();

  // bits / 8 bytes drawn from a key stream seeded by SHA-256 over system readings.
  void generateKey(unsigned int bits) override;

  // Builds the tables from the current key and starts at byte 0; a live
  // stream is replaced only once the new one exists.
  void createKeyStream();
  // out becomes in.size() bytes; the stream advances by that many.
  void encryptStream(std::vector<unsigned char>& out, const std::vector<unsigned char>& in);
  void decryptStream(std::vector<unsigned char>& out, const std::vector<unsigned char>& in);
  // The same over `size` bytes at `data`, overwritten by the result: large
  // buffers go through the stream without being copied into vectors. Splits
  // and mixes with the vector calls continue one stream.
  void encryptInPlace(unsigned char* data, std::size_t size);
  void decryptInPlace(unsigned char* data, std::size_t size);
  // This stream over `data` and `other`'s over `otherData`, both in place, at
  // once: the bytes of encryptInPlace on each, in about the time of the longer
  // alone. Both need a key stream; without one nothing moves.
  void encryptTwoInPlace(unsigned char* data, std::size_t size, Z4Uzezov& other, unsigned char* otherData,
                         std::size_t otherSize);
  void decryptTwoInPlace(unsigned char* data, std::size_t size, Z4Uzezov& other, unsigned char* otherData,
                         std::size_t otherSize);
  // Wipes and frees the tables; does nothing without a stream.
  void releaseKeyStream();

 private:
  static constexpr std::uint32_t kKeyStreamCreated = 0x1;

  KeyStreamState& liveState();
  KeyStreamState& liveState(std::vector<unsigned char>& out, std::size_t size);

  std::unique_ptr<KeyStreamState> m_state;
  std::uint32_t m_streamFlags = 0;
};

}  // namespace Z4UD
