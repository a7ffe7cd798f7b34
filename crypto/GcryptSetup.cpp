#include "GcryptSetup.h"

#include <gcrypt.h>

#include <cstdarg>
#include <cstdio>

#include "Z4UDException.h"

namespace Z4UD {

namespace {

// libgcrypt's notes (on Windows its entropy gatherer asks for disk statistics
// on every start) would land on the programs' standard error; only real
// errors are passed on.
void LogErrorsOnly(void*, int level, const char* format, va_list arguments) {
  if (level < GCRY_LOG_ERROR) return;
  std::vfprintf(stderr, format, arguments);
}

}  // namespace

void EnsureGcrypt() {
  static const bool ready = [] {
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return true;  // the host set it up
    // The deterministic generator (NIST SP 800-90A), seeded once from the
    // system: the classic pool polls the system at every request, and RSA's
    // blinding asks for random bytes at every private-key operation. On
    // Windows that poll queries windows, clipboard and memory (milliseconds
    // under Wine, once per sealed file). Only honoured before the version check.
    gcry_control(GCRYCTL_SET_PREFERRED_RNG_TYPE, GCRY_RNG_TYPE_FIPS);
    if (!gcry_check_version(GCRYPT_VERSION)) return false;
    gcry_set_log_handler(LogErrorsOnly, nullptr);
    // No locked secure heap: it needs privileges a desktop process lacks and
    // would only print warnings; our own buffers are wiped instead.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  if (!ready) throw Exception(Error::CryptoLibraryFailed);
}

}  // namespace Z4UD
