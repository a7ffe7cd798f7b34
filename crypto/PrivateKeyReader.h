// Reads an RSA private key from the two PEM forms `openssl genrsa` writes:
// PKCS #1 ("RSA PRIVATE KEY") and unencrypted PKCS #8 ("PRIVATE KEY").
// The text is untrusted: every length is checked against what remains, and
// anything else raises Z4UD::Exception (numbers in Z4UDErrors.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Z4UD {

// The RSAPrivateKey integers as unsigned big-endian magnitudes without
// leading zero bytes (zero is empty). Wiped on destruction.
struct RsaPrivateKeyNumbers {
  std::vector<unsigned char> n, e, d, p, q, dp, dq, qinv;
  RsaPrivateKeyNumbers() = default;
  RsaPrivateKeyNumbers(const RsaPrivateKeyNumbers&) = delete;
  RsaPrivateKeyNumbers& operator=(const RsaPrivateKeyNumbers&) = delete;
  RsaPrivateKeyNumbers(RsaPrivateKeyNumbers&&) = default;
  RsaPrivateKeyNumbers& operator=(RsaPrivateKeyNumbers&&) = default;
  ~RsaPrivateKeyNumbers();
};

enum class PrivateKeyForm { Pkcs1, Pkcs8 };

// PEM text: optional text before the BEGIN line; after the END line only
// white space and zero bytes (a C string's terminator) may follow.
RsaPrivateKeyNumbers ReadRsaPrivateKeyPem(const std::string& text);

// The DER body of either form; no bytes may follow the outer SEQUENCE.
RsaPrivateKeyNumbers ReadRsaPrivateKeyDer(const unsigned char* der, std::size_t size, PrivateKeyForm form);

// Strict base64 (RFC 4648 alphabet, '=' padding, white space ignored).
// Throws 0x90000023 on anything else.
std::vector<unsigned char> DecodeBase64(const std::string& text);

}  // namespace Z4UD
