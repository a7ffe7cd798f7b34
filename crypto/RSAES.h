// RSA encryption. Operate mode 0 is RSAES-OAEP (PKCS #1 v2.2) with SHA-1,
// MGF1-SHA-1 and an empty label: what
//   openssl pkeyutl -encrypt -pubin -inkey pub.pem -pkeyopt rsa_padding_mode:oaep
// produces. The private key is PEM text, PKCS #1 or unencrypted PKCS #8.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "AsymmetricKey.h"
#include "Z4UDApi.h"
#include "Z4UDException.h"

namespace Z4UD {

namespace RSAES_Option {
enum OperateMode : int {
  OAEP = 0,  // RSAES-OAEP, SHA-1, MGF1-SHA-1, empty label
};
}  // namespace RSAES_Option

class Z4UD_API RSAES : public AsymmetricKey {
 public:
  // Throws 0x90000010 for a mode other than 0.
  explicit RSAES(RSAES_Option::OperateMode mode);
  RSAES(const RSAES&) = delete;
  RSAES& operator=(const RSAES&) = delete;
  ~RSAES();

  // Replaces the key only when the new one is read and checked completely.
  void setPrivateKey(const std::string& privateKey) override;
  // in must be exactly the modulus length; out receives the message.
  void decrypt(std::vector<unsigned char>& out, const std::vector<unsigned char>& in);
  // Encrypts 1 .. modulus bytes - 42 bytes with the public half of the
  // private key; out is modulus-length. Not on any road of the desk tools;
  // here for key tooling and tests.
  void encrypt(std::vector<unsigned char>& out, const std::vector<unsigned char>& in);

  // Modulus length in bytes of the key set, 0 without one.
  std::size_t getModulusBytes() const;

 private:
  struct Key;
  std::unique_ptr<Key> m_key;  // mode 0 is the only mode, so none is kept
};

}  // namespace Z4UD
