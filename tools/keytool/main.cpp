// keytool: makes and inspects Sealdesk's key files.
//
//   keytool create DIR [--bits 3072] [--company-key HEX] [--force]
//       writes DIR/TessDRUN.sys (a new RSA private key, PEM PKCS #1) and
//       DIR/TessBRRN.drv (the 16-byte company key, random unless given,
//       encrypted with RSAES-OAEP SHA-1 under that key) and prints the
//       company key's digest, the KeyDigest its sealed files carry.
//   keytool digest DIR
//       prints the KeyDigest that the key files in DIR yield.
//
// Existing key files are never replaced without --force: they are the only
// way to open what was sealed with them.
#include <gcrypt.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CompanyKeyMaterial.h"
#include "PasswordKey.h"
#include "PrivateFile.h"
#include "RSAES.h"
#include "SecureWipe.h"
#include "StdioFile.h"
#include "X931RNG.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr char kUsage[] =
    "usage: keytool create DIR [--bits 3072] [--company-key HEX] [--force]\n"
    "       keytool digest DIR\n"
    "Exit status: 0 done, 1 failed, 2 usage.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool ParseHex(const std::string& text, Bytes& out) {
  if (text.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = text[i + k];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    out.push_back(static_cast<unsigned char>(value));
  }
  return true;
}

// --- RSAPrivateKey in DER and PEM ------------------------------------------------------

void DerLength(Bytes& out, std::size_t length) {
  if (length < 0x80) {
    out.push_back(static_cast<unsigned char>(length));
    return;
  }
  Bytes digits;
  for (; length > 0; length >>= 8) digits.insert(digits.begin(), static_cast<unsigned char>(length));
  out.push_back(static_cast<unsigned char>(0x80 | digits.size()));
  out.insert(out.end(), digits.begin(), digits.end());
}

// A non-negative INTEGER from its big-endian magnitude.
void DerInteger(Bytes& out, Bytes magnitude) {
  std::size_t skip = 0;
  while (skip < magnitude.size() && magnitude[skip] == 0) ++skip;
  magnitude.erase(magnitude.begin(), magnitude.begin() + static_cast<std::ptrdiff_t>(skip));
  if (magnitude.empty() || (magnitude[0] & 0x80)) magnitude.insert(magnitude.begin(), 0);
  out.push_back(0x02);
  DerLength(out, magnitude.size());
  out.insert(out.end(), magnitude.begin(), magnitude.end());
}

std::string Base64(const Bytes& data) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const unsigned v = (data[i] << 16) | (i + 1 < data.size() ? data[i + 1] << 8 : 0) | (i + 2 < data.size() ? data[i + 2] : 0);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += i + 1 < data.size() ? alphabet[(v >> 6) & 63] : '=';
    out += i + 2 < data.size() ? alphabet[v & 63] : '=';
  }
  return out;
}

Bytes MpiBytes(gcry_mpi_t value) {
  unsigned char* buffer = nullptr;
  std::size_t length = 0;
  Bytes out;
  if (gcry_mpi_aprint(GCRYMPI_FMT_USG, &buffer, &length, value) == 0) {
    out.assign(buffer, buffer + length);
    Z4UD::SecureWipe(buffer, length);
    gcry_free(buffer);
  }
  return out;
}

gcry_mpi_t Component(gcry_sexp_t key, const char* name) {
  gcry_sexp_t token = gcry_sexp_find_token(key, name, 0);
  gcry_mpi_t value = token ? gcry_sexp_nth_mpi(token, 1, GCRYMPI_FMT_USG) : nullptr;
  gcry_sexp_release(token);
  return value;
}

// libgcrypt's notes (its Windows entropy gatherer talks about disk
// statistics) are no business of the user; errors still show.
void QuietLog(void*, int level, const char* format, va_list args) {
  if (level >= GCRY_LOG_ERROR) std::vfprintf(stderr, format, args);
}

// A new RSA key as PEM "RSA PRIVATE KEY" text; empty on failure.
std::string GeneratePrivateKeyPem(unsigned bits) {
  gcry_set_log_handler(QuietLog, nullptr);
  if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {  // z4ud may have set it up already
    if (!gcry_check_version(GCRYPT_VERSION)) return std::string();
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  }
  gcry_sexp_t parameters = nullptr, key = nullptr;
  // nbits as a counted string; libgcrypt's default exponent is 65537.
  const std::string count = std::to_string(bits);
  const std::string request = "(genkey (rsa (nbits " + std::to_string(count.size()) + ":" + count + ")))";
  if (gcry_sexp_new(&parameters, request.c_str(), 0, 1) != 0) return std::string();
  const gcry_error_t generated = gcry_pk_genkey(&key, parameters);
  gcry_sexp_release(parameters);
  if (generated != 0) {
    std::fprintf(stderr, "keytool: %s\n", gcry_strerror(generated));
    return std::string();
  }

  gcry_mpi_t n = Component(key, "n"), e = Component(key, "e"), d = Component(key, "d");
  gcry_mpi_t p = Component(key, "p"), q = Component(key, "q"), u = Component(key, "u");
  gcry_sexp_release(key);
  std::string pem;
  if (n && e && d && p && q && u) {
    // libgcrypt keeps p < q and u = p^-1 mod q; PKCS #1 wants the coefficient
    // q^-1 mod p, so its first prime is libgcrypt's q.
    gcry_mpi_t dp = gcry_mpi_new(0), dq = gcry_mpi_new(0), t = gcry_mpi_new(0);
    gcry_mpi_sub_ui(t, q, 1);
    gcry_mpi_mod(dp, d, t);
    gcry_mpi_sub_ui(t, p, 1);
    gcry_mpi_mod(dq, d, t);
    Bytes body;
    DerInteger(body, {0});
    for (gcry_mpi_t value : {n, e, d, q, p, dp, dq, u}) DerInteger(body, MpiBytes(value));
    Bytes der{0x30};
    DerLength(der, body.size());
    der.insert(der.end(), body.begin(), body.end());
    const std::string text = Base64(der);
    pem = "-----BEGIN RSA PRIVATE KEY-----\n";
    for (std::size_t i = 0; i < text.size(); i += 64) pem += text.substr(i, 64) + "\n";
    pem += "-----END RSA PRIVATE KEY-----\n";
    Z4UD::SecureWipe(body.data(), body.size());
    Z4UD::SecureWipe(der.data(), der.size());
    for (gcry_mpi_t value : {dp, dq, t}) gcry_mpi_release(value);
  }
  for (gcry_mpi_t value : {n, e, d, p, q, u}) gcry_mpi_release(value);
  return pem;
}

// Writes a whole file; on failure says which and why.
bool WriteFile(const std::string& path, const void* data, std::size_t size, bool privateFile) {
  std::FILE* file = privateFile ? OpenPrivateFile(path.c_str()) : std::fopen(path.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(data, 1, size, file) == size;
  int error = errno;
  if (file != nullptr && std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) std::fprintf(stderr, "keytool: cannot write %s: %s\n", path.c_str(), std::strerror(error));
  return written;
}

bool PrintDigest(const Bytes& key) {
  char digest[33] = {};
  if (Md5Hex(digest, 32, key.data(), key.size()) != 0) return false;
  std::printf("%s\n", digest);
  return true;
}

int Create(const std::string& folder, unsigned bits, const std::string& companyKeyHex, bool force) {
  if (!force && (CStdioFile(KeyFilePath(folder, kEncryptedKeyFileName).c_str(), "rb").IsOpen() ||
                 CStdioFile(KeyFilePath(folder, kPrivateKeyFileName).c_str(), "rb").IsOpen())) {
    std::fprintf(stderr, "keytool: key files exist in %s; --force replaces them\n", folder.c_str());
    return 1;
  }
  Bytes companyKey;
  try {
    if (!companyKeyHex.empty()) {
      if (!ParseHex(companyKeyHex, companyKey) || companyKey.size() != kCompanyKeyLength) {
        std::fprintf(stderr, "keytool: --company-key takes 32 hexadecimal digits\n");
        return 2;
      }
    } else {
      Z4UD::X931RNG generator;
      generator.generateRandom(companyKey, kCompanyKeyLength);
    }
    std::string pem = GeneratePrivateKeyPem(bits);
    if (pem.empty()) {
      std::fprintf(stderr, "keytool: cannot make an RSA key of %u bits\n", bits);
      return 1;
    }
    Z4UD::RSAES rsa(static_cast<Z4UD::RSAES_Option::OperateMode>(0));
    rsa.setPrivateKey(pem);
    Bytes encrypted;
    rsa.encrypt(encrypted, companyKey);
    const bool written =
        WriteFile(KeyFilePath(folder, kPrivateKeyFileName), pem.data(), pem.size(), true) &&
        WriteFile(KeyFilePath(folder, kEncryptedKeyFileName), encrypted.data(), encrypted.size(), false);
    Z4UD::SecureWipe(pem.data(), pem.size());
    if (!written) return 1;
  } catch (const Z4UD::Exception& error) {
    std::fprintf(stderr, "keytool: Error Code=%x %s\n", static_cast<unsigned>(error.getErrorNo()),
                 error.getErrorMessage().c_str());
    return 1;
  }
  const bool printed = PrintDigest(companyKey);
  Z4UD::SecureWipe(companyKey.data(), companyKey.size());
  return printed ? 0 : 1;
}

int Digest(const std::string& folder) {
  Bytes encrypted, key;
  std::string privateKey;
  if (!ReadCompanyKeyMaterial(folder, encrypted, privateKey)) {
    std::fprintf(stderr, "keytool: cannot read %s and %s in %s\n", kEncryptedKeyFileName, kPrivateKeyFileName,
                 folder.c_str());
    return 1;
  }
  const bool ok = RecoverCompanyKey(key, encrypted, privateKey) == 0 && PrintDigest(key);
  Z4UD::SecureWipe(key.data(), key.size());
  Z4UD::SecureWipe(privateKey.data(), privateKey.size());
  if (!ok) std::fprintf(stderr, "keytool: the key files do not yield a company key\n");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (argc < 3) return Usage();
  const std::string command = argv[1], folder = argv[2];
  if (command == "digest" && argc == 3) return Digest(folder);
  if (command != "create") return Usage();
  unsigned bits = 3072;
  std::string companyKey;
  bool force = false;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--bits" && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long value = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0' || value < 2048 || value > 16384) {
        std::fprintf(stderr, "keytool: --bits takes 2048 to 16384\n");
        return 2;
      }
      bits = static_cast<unsigned>(value);
    } else if (option == "--company-key" && i + 1 < argc) {
      companyKey = argv[++i];
    } else if (option == "--force") {
      force = true;
    } else {
      return Usage();
    }
  }
  return Create(folder, bits, companyKey, force);
}
