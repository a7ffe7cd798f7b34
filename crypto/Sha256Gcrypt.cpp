/*
 * Computes SHA-256 with libgcrypt in one call, returning false only when the library cannot be
 * initialised.
 */
#include <gcrypt.h>

#include "EntropyRecord.h"
#include "GcryptSetup.h"
#include "Z4UDException.h"

namespace Z4UD {

bool Sha256(const unsigned char* data, std::size_t size, unsigned char digest[32]) {
  try {
    EnsureGcrypt();
  } catch (const Exception&) {
    return false;
  }
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest, data, size);
  return true;
}

}  // namespace Z4UD
