/*
 * Wraps a KeyStreamState under a SymmetricKey. setKey stores the key, createKeyStream builds the
 * state from it, and every encrypt or decrypt call goes through liveState, which throws
 * KeyStreamNotSet until a stream exists. releaseKeyStream and the destructor clear both the state
 * and the created flag together. Standard allocation failures are rethrown as
 * Exception(MemoryAllocationFailed), so callers see only the library's exception type.
 */
#include "Z4Uzezov.h"

#include <climits>
#include <new>

#include "EntropyRecord.h"
#include "SecureWipe.h"

namespace Z4UD {

Z4Uzezov::Z4Uzezov() = default;

Z4Uzezov::Z4Uzezov(unsigned int bits, const std::vector<unsigned char>& key) { setKey(bits, key); }

Z4Uzezov::Z4Uzezov(const Z4Uzezov& other) : SymmetricKey(), m_streamFlags(other.m_streamFlags) {
  try {
    SymmetricKey::operator=(other);
    // The state is deep-copied, so the copy continues from the same stream position without
    // affecting the original.
    if (other.m_state) m_state = std::make_unique<KeyStreamState>(*other.m_state);
  } catch (const std::bad_alloc&) {
    throw Exception(Error::MemoryAllocationFailed);
  }
}

Z4Uzezov& Z4Uzezov::operator=(const Z4Uzezov& other) {
  if (this == &other) return *this;
  try {
    // The new state is built before anything is assigned, so a failed allocation here leaves this
    // object's stream unchanged.
    std::unique_ptr<KeyStreamState> state;
    if (other.m_state) state = std::make_unique<KeyStreamState>(*other.m_state);
    SymmetricKey::operator=(other);
    m_state.swap(state);  // the old state is wiped by its destructor
    m_streamFlags = other.m_streamFlags;
  } catch (const std::bad_alloc&) {
    throw Exception(Error::MemoryAllocationFailed);
  }
  return *this;
}

Z4Uzezov::~Z4Uzezov() { releaseKeyStream(); }

void Z4Uzezov::generateKey(unsigned int bits) {
  // The bit count must be positive, a multiple of 8 and fit in an int; for example, 256 gives a
  // 32-byte key.
  if (bits == 0 || bits > static_cast<unsigned int>(INT_MAX) || bits % 8 != 0)
    throw Exception(Error::KeyBitsInvalid);
  unsigned char record[kEntropyRecordSize];
  unsigned char seed[32];
  // Sha256 runs only when gathering succeeds, and either failure is reported as
  // MemoryAllocationFailed.
  const bool gathered = GatherEntropyRecord(record) && Sha256(record, sizeof record, seed);
  SecureWipe(record, sizeof record);
  if (!gathered) {
    SecureWipe(seed, sizeof seed);
    throw Exception(Error::MemoryAllocationFailed);
  }
  try {
    // The key starts zero-filled and is then overwritten in place by the temporary stream, which
    // is seeded from the digest and destroyed at the end of the block.
    std::vector<unsigned char> key(bits / 8);
    {
      KeyStreamState seedStream(seed, sizeof seed);
      SecureWipe(seed, sizeof seed);
      seedStream.encrypt(key.data(), key.data(), key.size());
    }
    setKey(bits, key);
    SecureWipe(key.data(), key.size());
  } catch (const std::bad_alloc&) {
    // The seed is wiped again here because the KeyStreamState constructor can throw before the
    // wipe inside the block runs.
    SecureWipe(seed, sizeof seed);
    throw Exception(Error::MemoryAllocationFailed);
  } catch (...) {
    SecureWipe(seed, sizeof seed);
    throw;
  }
}

void Z4Uzezov::createKeyStream() {
  if (!keyIsSet()) throw Exception(Error::SymmetricKeyNotSet);
  std::unique_ptr<KeyStreamState> fresh;
  try {
    // The state is built before the swap, so if construction throws, any existing live stream
    // stays usable.
    fresh = std::make_unique<KeyStreamState>(keyBytes().data(), keyBytes().size());
  } catch (const std::bad_alloc&) {
    throw Exception(Error::MemoryAllocationFailed);
  }
  m_state.swap(fresh);  // the previous state, if any, is wiped and freed here
  m_streamFlags |= kKeyStreamCreated;
}

KeyStreamState& Z4Uzezov::liveState() {
  if (!(m_streamFlags & kKeyStreamCreated) || !m_state) throw Exception(Error::KeyStreamNotSet);
  return *m_state;
}

KeyStreamState& Z4Uzezov::liveState(std::vector<unsigned char>& out, std::size_t size) {
  KeyStreamState& state = liveState();
  try {
    // Output is sized before any byte is transformed, and a length_error is reported the same way
    // as bad_alloc.
    out.resize(size);
  } catch (const std::bad_alloc&) {
    throw Exception(Error::MemoryAllocationFailed);
  } catch (const std::length_error&) {
    throw Exception(Error::MemoryAllocationFailed);
  }
  return state;
}

void Z4Uzezov::encryptStream(std::vector<unsigned char>& out, const std::vector<unsigned char>& in) {
  KeyStreamState& state = liveState(out, in.size());
  state.encrypt(in.data(), out.data(), in.size());
}

void Z4Uzezov::decryptStream(std::vector<unsigned char>& out, const std::vector<unsigned char>& in) {
  KeyStreamState& state = liveState(out, in.size());
  state.decrypt(in.data(), out.data(), in.size());
}

void Z4Uzezov::encryptInPlace(unsigned char* data, std::size_t size) {
  KeyStreamState& state = liveState();
  // A zero size skips the call, so data may be null in that case.
  if (size != 0) state.encrypt(data, data, size);
}

void Z4Uzezov::decryptInPlace(unsigned char* data, std::size_t size) {
  KeyStreamState& state = liveState();
  if (size != 0) state.decrypt(data, data, size);
}

void Z4Uzezov::encryptTwoInPlace(unsigned char* data, std::size_t size, Z4Uzezov& other, unsigned char* otherData,
                                 std::size_t otherSize) {
  KeyStreamState& state = liveState();
  // The other object's state is checked before any byte moves, so a missing stream on either side
  // throws with both buffers untouched.
  KeyStreamState::encryptTwo(state, data, size, other.liveState(), otherData, otherSize);
}

void Z4Uzezov::decryptTwoInPlace(unsigned char* data, std::size_t size, Z4Uzezov& other, unsigned char* otherData,
                                 std::size_t otherSize) {
  KeyStreamState& state = liveState();
  KeyStreamState::decryptTwo(state, data, size, other.liveState(), otherData, otherSize);
}

void Z4Uzezov::releaseKeyStream() {
  m_state.reset();
  // Clearing the flag makes later calls throw KeyStreamNotSet until createKeyStream runs again.
  m_streamFlags &= ~kKeyStreamCreated;
}

}  // namespace Z4UD
