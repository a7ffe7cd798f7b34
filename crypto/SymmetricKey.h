// Base of the symmetric ciphers: holds the key bytes and whether one is set.
#pragma once

#include <cstdint>
#include <vector>

#include "Z4UDApi.h"

namespace Z4UD {

class Z4UD_API SymmetricKey {
 public:
  virtual void generateKey(unsigned int bits) = 0;
  // Keeps the first bits / 8 bytes of key; bits must be positive and a multiple of 8.
  virtual void setKey(unsigned int bits, const std::vector<unsigned char>& key);

 protected:
  static constexpr std::uint32_t kKeySet = 0x1;

  SymmetricKey() = default;
  SymmetricKey(const SymmetricKey&) = default;
  SymmetricKey& operator=(const SymmetricKey& other);
  // Not virtual; protected so that nobody deletes a cipher through this base
  // and skips the derived wipe.
  ~SymmetricKey();

  bool keyIsSet() const { return (m_keyFlags & kKeySet) != 0; }
  const std::vector<unsigned char>& keyBytes() const { return m_key; }

 private:
  std::vector<unsigned char> m_key;
  std::vector<unsigned char> m_second;  // a second value some key types carry; unused by Z4Uzezov
  std::uint32_t m_keyFlags = 0;
};

}  // namespace Z4UD
