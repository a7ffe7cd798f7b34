// Md5Hex for the native build of the pure parts (tests, tools), through libgcrypt.
#include <gcrypt.h>

#include <cstdio>
#include <cstring>

#include "PasswordKey.h"

int Md5Hex(char* output, std::size_t capacity, const void* data, std::size_t length) {
  if (output == nullptr || capacity < 32 || (data == nullptr && length != 0)) return -1;
  static const bool ready = [] {
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return true;  // already set up by z4ud
    if (!gcry_check_version(GCRYPT_VERSION)) return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  if (!ready) return -1;
  unsigned char value[16];
  gcry_md_hash_buffer(GCRY_MD_MD5, value, data, length);
  std::memset(output, 0, capacity);
  for (int i = 0; i < 16; ++i) std::snprintf(output + 2 * i, 3, "%02x", value[i]);
  output[32] = '\0';
  return 0;
}
