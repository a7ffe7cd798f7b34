// SHA-256 through CryptoAPI, so that Unsealer does without libgcrypt.
#include <windows.h>
#include <wincrypt.h>

#include "EntropyRecord.h"

namespace Z4UD {

// Hashes the buffer through a temporary verify-only provider context. It returns false on any
// failure, after releasing the hash and the context.
bool Sha256(const unsigned char* data, std::size_t size, unsigned char digest[32]) {
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return false;
  bool ok = false;
  HCRYPTHASH hash = 0;
  if (CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) {
    DWORD length = 32;
    // CryptHashData takes a DWORD length, so a larger buffer fails instead of being hashed in
    // truncated form.
    ok = size <= MAXDWORD && CryptHashData(hash, data, static_cast<DWORD>(size), 0) &&
         CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0) && length == 32;
    CryptDestroyHash(hash);
  }
  CryptReleaseContext(provider, 0);
  return ok;
}

}  // namespace Z4UD
