#include "GcryptSetup.h"

#include <gcrypt.h>

#include "Z4UDException.h"

namespace Z4UD {

void EnsureGcrypt() {
  static const bool ready = [] {
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return true;  // the host set it up
    if (!gcry_check_version(GCRYPT_VERSION)) return false;
    // No locked secure heap: it needs privileges a desktop process lacks and
    // would only print warnings; our own buffers are wiped instead.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  if (!ready) throw Exception(Error::CryptoLibraryFailed);
}

}  // namespace Z4UD
