/*
 * Stores a symmetric key's bytes and a set flag, and wipes the old key bytes whenever they are
 * replaced or destroyed.
 */
#include "SymmetricKey.h"

#include <climits>
#include <new>

#include "SecureWipe.h"
#include "Z4UDException.h"

namespace Z4UD {

void SymmetricKey::setKey(unsigned int bits, const std::vector<unsigned char>& key) {
  // With bits 128 and a 32-byte vector, the first 16 bytes are kept; bits 12 fails because it is
  // not a multiple of 8.
  if (bits == 0 || bits > static_cast<unsigned int>(INT_MAX) || bits % 8 != 0)
    throw Exception(Error::KeyBitsInvalid);
  const std::size_t length = bits / 8;
  if (key.size() < length) throw Exception(Error::KeyDataInvalid);

  std::vector<unsigned char> copy;
  try {
    // The copy is built first, so an allocation failure leaves the current key and flag unchanged.
    copy.assign(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(length));
  } catch (const std::bad_alloc&) {
    throw Exception(Error::MemoryAllocationFailed);
  }
  SecureWipe(m_key.data(), m_key.size());
  m_key.swap(copy);
  m_keyFlags |= kKeySet;
}

SymmetricKey& SymmetricKey::operator=(const SymmetricKey& other) {
  if (this != &other) {
    // Both copies are made before this object changes, so a failed allocation leaves it intact;
    // self-assignment does nothing.
    std::vector<unsigned char> key(other.m_key);
    std::vector<unsigned char> second(other.m_second);
    SecureWipe(m_key.data(), m_key.size());
    m_key.swap(key);
    m_second.swap(second);
    m_keyFlags = other.m_keyFlags;
  }
  return *this;
}

SymmetricKey::~SymmetricKey() {
  SecureWipe(m_key.data(), m_key.size());
  SecureWipe(m_second.data(), m_second.size());
}

}  // namespace Z4UD
