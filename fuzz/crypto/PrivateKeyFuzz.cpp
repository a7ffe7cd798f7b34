// Feeds arbitrary bytes to RSAES::setPrivateKey. The first byte picks the
// layer: odd values pass the rest as PEM text; even values wrap the rest as
// the DER body of a PKCS #1 or PKCS #8 PEM block, so that mutations reach the
// DER reader and the key checks behind it instead of dying in base64.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "RSAES.h"

namespace {

std::string Pem(const char* label, const std::uint8_t* der, std::size_t size) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = std::string("-----BEGIN ") + label + "-----\n";
  for (std::size_t i = 0; i < size; i += 3) {
    const std::uint32_t group =
        der[i] << 16 | (i + 1 < size ? der[i + 1] << 8 : 0) | (i + 2 < size ? der[i + 2] : 0);
    out += alphabet[group >> 18];
    out += alphabet[(group >> 12) & 63];
    out += i + 1 < size ? alphabet[(group >> 6) & 63] : '=';
    out += i + 2 < size ? alphabet[group & 63] : '=';
    if (i % 48 == 45) out += '\n';
  }
  return out + "\n-----END " + label + "-----\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string text = (mode & 1) ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                      : Pem((mode & 2) ? "PRIVATE KEY" : "RSA PRIVATE KEY", data + 1, size - 1);
  try {
    Z4UD::RSAES rsa(Z4UD::RSAES_Option::OAEP);
    rsa.setPrivateKey(text);
    // A key that passed the checks must work.
    const std::vector<unsigned char> message(16, 0x5A);
    std::vector<unsigned char> sealed, opened;
    rsa.encrypt(sealed, message);
    rsa.decrypt(opened, sealed);
    if (opened != message) std::abort();
  } catch (const Z4UD::Exception&) {
  }
  return 0;
}
