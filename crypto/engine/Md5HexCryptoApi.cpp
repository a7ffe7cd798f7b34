// Md5Hex through the system's cryptographic service (verify-only context).
#include <windows.h>
#include <wincrypt.h>

#include <cstring>

#include "PasswordKey.h"

namespace {

// The verify-only context is acquired once and kept for the life of the
// process: acquiring it loads the provider's libraries and releasing the last
// context unloads them again, milliseconds per digest (under Wine most of
// the time a small file takes to seal). It holds no key, and hash objects of
// one context may be used from several threads.
INIT_ONCE g_providerOnce = INIT_ONCE_STATIC_INIT;
HCRYPTPROV g_provider = 0;

BOOL CALLBACK AcquireProvider(PINIT_ONCE, PVOID, PVOID*) {
  return CryptAcquireContextA(&g_provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT);
}

}  // namespace

int Md5Hex(char* output, std::size_t capacity, const void* data, std::size_t length) {
  if (output == nullptr || capacity < 32 || (data == nullptr && length != 0)) return -1;
  // A failed acquisition is tried again by the next call.
  if (!InitOnceExecuteOnce(&g_providerOnce, AcquireProvider, nullptr, nullptr)) return -1;
  const HCRYPTPROV provider = g_provider;
  HCRYPTHASH hash = 0;
  BYTE value[256] = {};
  DWORD valueLength = sizeof value;
  bool ok = CryptCreateHash(provider, CALG_MD5, 0, 0, &hash) != FALSE;
  // CryptHashData takes 32-bit lengths; longer data goes in pieces.
  const BYTE* p = static_cast<const BYTE*>(data);
  for (std::size_t left = length; ok && left > 0;) {
    const DWORD piece = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    ok = CryptHashData(hash, p, piece, 0) != FALSE;
    p += piece;
    left -= piece;
  }
  ok = ok && CryptGetHashParam(hash, HP_HASHVAL, value, &valueLength, 0) && valueLength == 16;
  if (hash) CryptDestroyHash(hash);
  if (!ok) return -1;

  std::memset(output, 0, capacity);
  // Digits by hand: snprintf would link MinGW's whole formatter into Unsealer.
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    output[2 * i] = kDigits[value[i] >> 4];
    output[2 * i + 1] = kDigits[value[i] & 0xF];
  }
  output[32] = '\0';
  return 0;
}
