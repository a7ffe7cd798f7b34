// RSAES-OAEP against the openssl command line, and the private-key reader
// against every kind of damaged or foreign key text.
#include "RSAES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "CipherTestSupport.h"
#include "Z4UDErrors.h"

namespace {

using namespace cipher_test;
using Z4UD::RSAES;
namespace Error = Z4UD::Error;

std::string Fixture(const std::string& name) { return std::string(RSA_FIXTURE_DIR) + "/" + name; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes ReadBytes(const std::string& path) {
  const std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

std::string Base64(const Bytes& data) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const std::uint32_t group = data[i] << 16 | (i + 1 < data.size() ? data[i + 1] << 8 : 0) |
                                (i + 2 < data.size() ? data[i + 2] : 0);
    out += alphabet[group >> 18];
    out += alphabet[(group >> 12) & 63];
    out += i + 1 < data.size() ? alphabet[(group >> 6) & 63] : '=';
    out += i + 2 < data.size() ? alphabet[group & 63] : '=';
  }
  return out;
}

std::string Pem(const std::string& label, const Bytes& der) {
  const std::string body = Base64(der);
  std::string out = "-----BEGIN " + label + "-----\n";
  for (std::size_t i = 0; i < body.size(); i += 64) out += body.substr(i, 64) + "\n";
  return out + "-----END " + label + "-----\n";
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Decrypts ciphertext with the key text, as the company-key road does.
Bytes DecryptWith(const std::string& keyText, const Bytes& cipherText) {
  RSAES rsa(Z4UD::RSAES_Option::OAEP);
  rsa.setPrivateKey(keyText);
  Bytes out;
  rsa.decrypt(out, cipherText);
  return out;
}

void ExpectError(const std::function<void()>& call, const Error::Code& code) {
  ExpectZ4UDError(call, code.number, code.message);
}

struct KeyForm {
  int bits;
  const char* form;
  std::string file() const { return "rsa" + std::to_string(bits) + "-" + form + ".pem"; }
};
const KeyForm kKeys[] = {{2048, "pkcs1"}, {2048, "pkcs8"}, {3072, "pkcs1"}, {3072, "pkcs8"}};

// ---------------------------------------------------------------------------

TEST(RSAES, DecryptsWhatOpensslEncrypted) {
  for (const KeyForm& key : kKeys) {
    for (const char* message : {"message16", "messagemax"}) {
      SCOPED_TRACE(key.file() + " " + message);
      const std::string stem = std::string(message) + "-" + std::to_string(key.bits);
      RSAES rsa(Z4UD::RSAES_Option::OAEP);
      rsa.setPrivateKey(ReadText(Fixture(key.file())));
      EXPECT_EQ(rsa.getModulusBytes(), static_cast<std::size_t>(key.bits / 8));
      Bytes out = RandomBytes(3, 1);
      rsa.decrypt(out, ReadBytes(Fixture(stem + ".oaep")));
      EXPECT_EQ(out, ReadBytes(Fixture(stem + ".bin")));
    }
  }
}

#ifndef _WIN32
// Runs the openssl command line; the shell is only ever given fixed file names.
void Openssl(const std::string& arguments) {
  const std::string command = "openssl " + arguments + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void WriteBytes(const std::filesystem::path& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}
#endif

TEST(RSAES, InteroperatesWithOpensslBothWays) {
#ifdef _WIN32
  GTEST_SKIP() << "needs the openssl command line; the fixture case covers the Windows build";
#else
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("z4ud-rsa-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string plain = (dir / "plain").string(), sealed = (dir / "sealed").string(),
                    opened = (dir / "opened").string();
  for (const KeyForm& key : kKeys) {
    const std::string keyFile = Fixture(key.file());
    RSAES rsa(Z4UD::RSAES_Option::OAEP);
    rsa.setPrivateKey(ReadText(keyFile));
    const std::size_t longest = static_cast<std::size_t>(key.bits / 8 - 42);
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{16}, longest}) {
      SCOPED_TRACE(testing::Message() << key.file() << " message of " << length);
      const Bytes message = RandomBytes(length, static_cast<std::uint32_t>(length + key.bits));
      // openssl encrypts, we decrypt.
      WriteBytes(plain, message);
      Openssl("pkeyutl -encrypt -inkey " + keyFile + " -pkeyopt rsa_padding_mode:oaep -in " + plain + " -out " + sealed);
      Bytes out;
      rsa.decrypt(out, ReadBytes(sealed));
      EXPECT_EQ(out, message);
      // We encrypt, openssl decrypts.
      if (length == 0) continue;  // our encrypt refuses empty messages (libgcrypt cannot pad them)
      Bytes cipherText;
      rsa.encrypt(cipherText, message);
      EXPECT_EQ(cipherText.size(), static_cast<std::size_t>(key.bits / 8));
      WriteBytes(sealed, cipherText);
      Openssl("pkeyutl -decrypt -inkey " + keyFile + " -pkeyopt rsa_padding_mode:oaep -in " + sealed + " -out " + opened);
      EXPECT_EQ(ReadBytes(opened), message);
    }
  }
  std::filesystem::remove_all(dir);
#endif
}

TEST(RSAES, EncryptionIsRandomisedAndBoundedByTheKey) {
  RSAES rsa(Z4UD::RSAES_Option::OAEP);
  rsa.setPrivateKey(ReadText(Fixture("rsa2048-pkcs1.pem")));
  const Bytes message = RandomBytes(16, 2);
  Bytes first, second, out;
  rsa.encrypt(first, message);
  rsa.encrypt(second, message);
  EXPECT_NE(first, second);
  for (const Bytes* c : {&first, &second}) {
    rsa.decrypt(out, *c);
    EXPECT_EQ(out, message);
  }
  EXPECT_NO_THROW(rsa.encrypt(out, Bytes(256 - 42, 7)));
  ExpectError([&] { rsa.encrypt(out, Bytes(256 - 41, 7)); }, Error::PlaintextLengthInvalid);
  ExpectError([&] { rsa.encrypt(out, Bytes()); }, Error::PlaintextLengthInvalid);
}

TEST(RSAES, RefusesBadModeAndMissingKey) {
  ExpectError([] { RSAES rsa(static_cast<Z4UD::RSAES_Option::OperateMode>(1)); }, Error::OperateModeInvalid);
  RSAES rsa(Z4UD::RSAES_Option::OAEP);
  Bytes out;
  EXPECT_EQ(rsa.getModulusBytes(), 0u);
  ExpectError([&] { rsa.decrypt(out, Bytes(256, 1)); }, Error::PrivateKeyNotSet);
  ExpectError([&] { rsa.encrypt(out, Bytes(16, 1)); }, Error::PrivateKeyNotSet);
}

TEST(RSAES, RefusesCiphertextsItCannotOpen) {
  const std::string key = ReadText(Fixture("rsa2048-pkcs8.pem"));
  const Bytes good = ReadBytes(Fixture("message16-2048.oaep"));
  struct Case {
    const char* what;
    std::string key;
    Bytes cipherText;
    Error::Code error;
  };
  auto flipped = [&](std::size_t at) {
    Bytes c = good;
    c[at] ^= 0x01;
    return c;
  };
  const Case cases[] = {
      {"another key", ReadText(Fixture("other2048-pkcs1.pem")), good, Error::DecryptionFailed},
      {"last byte flipped", key, flipped(255), Error::DecryptionFailed},
      {"middle byte flipped", key, flipped(128), Error::DecryptionFailed},
      {"zero ciphertext", key, Bytes(256, 0), Error::DecryptionFailed},
      {"one byte short", key, Bytes(good.begin(), good.end() - 1), Error::CiphertextInvalid},
      {"one byte long", key, [&] { Bytes c = good; c.push_back(0); return c; }(), Error::CiphertextInvalid},
      {"empty", key, Bytes(), Error::CiphertextInvalid},
      {"not below the modulus", key, Bytes(256, 0xFF), Error::CiphertextInvalid},
      {"made for a 3072-bit key", key, ReadBytes(Fixture("message16-3072.oaep")), Error::CiphertextInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectError([&] { DecryptWith(c.key, c.cipherText); }, c.error);
  }
}

TEST(RSAES, AcceptsPemLayoutVariants) {
  const std::string pkcs1 = ReadText(Fixture("rsa2048-pkcs1.pem"));
  const std::string pkcs8 = ReadText(Fixture("rsa2048-pkcs8.pem"));
  std::string crlf;
  for (char ch : pkcs8) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  std::string oneLine = pkcs1;
  {
    const std::size_t bodyStart = oneLine.find('\n') + 1, bodyEnd = oneLine.find("-----END");
    std::string body = oneLine.substr(bodyStart, bodyEnd - bodyStart);
    body.erase(std::remove(body.begin(), body.end(), '\n'), body.end());
    oneLine = oneLine.substr(0, bodyStart) + body + "\n" + oneLine.substr(bodyEnd);
  }
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"CRLF line ends", crlf},
      {"terminating zero bytes", pkcs1 + std::string(3, '\0')},
      {"explanatory text before", "Company key, do not share\n" + pkcs8},
      {"no final line end", pkcs1.substr(0, pkcs1.size() - 1)},
      {"base64 on one line", oneLine},
      {"trailing blank lines", pkcs8 + "\n\n  \n"},
  };
  const Bytes cipherText = ReadBytes(Fixture("message16-2048.oaep"));
  const Bytes message = ReadBytes(Fixture("message16-2048.bin"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      EXPECT_EQ(DecryptWith(c.text, cipherText), message);
    } catch (const Z4UD::Exception& e) {
      ADD_FAILURE() << std::hex << e.getErrorNo() << " " << e.getErrorMessage();
    }
  }
}

TEST(RSAES, RefusesForeignAndDamagedKeyTexts) {
  const std::string pkcs1 = ReadText(Fixture("rsa2048-pkcs1.pem"));
  const std::string pkcs8 = ReadText(Fixture("rsa2048-pkcs8.pem"));
  const std::string pkcs1End = "-----END RSA PRIVATE KEY-----";
  std::string withoutLastLine = pkcs1;
  {
    const std::size_t end = withoutLastLine.find(pkcs1End);
    const std::size_t lastLine = withoutLastLine.rfind('\n', end - 2) + 1;
    withoutLastLine.erase(lastLine, end - lastLine);
  }
  struct Case {
    const char* what;
    std::string text;
    Error::Code error;
  };
  const Case cases[] = {
      {"empty", "", Error::KeyFormatUnsupported},
      {"plain garbage", "this is not a key\n", Error::KeyFormatUnsupported},
      {"binary garbage", std::string("\x30\x82\x00\xa3\x02\x01", 6), Error::PemFramingInvalid},
      {"public key", ReadText(Fixture("public.pem")), Error::KeyFormatUnsupported},
      {"BEGIN not at a line start", "x" + pkcs1, Error::KeyFormatUnsupported},
      {"EC key in PKCS #8", ReadText(Fixture("ec-pkcs8.pem")), Error::KeyAlgorithmNotRsa},
      {"RSA-PSS key in PKCS #8", ReadText(Fixture("rsapss-pkcs8.pem")), Error::KeyAlgorithmNotRsa},
      {"encrypted PKCS #8", ReadText(Fixture("encrypted-pkcs8.pem")), Error::KeyEncrypted},
      {"encrypted traditional PEM", ReadText(Fixture("encrypted-pkcs1.pem")), Error::KeyEncrypted},
      {"END line missing", Replace(pkcs1, pkcs1End, ""), Error::PemFramingInvalid},
      {"END label differs", Replace(pkcs1, pkcs1End, "-----END PRIVATE KEY-----"), Error::PemFramingInvalid},
      {"second key after END", pkcs1 + pkcs8, Error::PemFramingInvalid},
      {"text after END", pkcs1 + "trailer\n", Error::PemFramingInvalid},
      {"unknown header line", Replace(pkcs1, "KEY-----\n", "KEY-----\nComment: x\n\n"), Error::PemFramingInvalid},
      {"zero byte inside base64", Replace(pkcs1, "\n", std::string("\nMII\0", 5)), Error::PemFramingInvalid},
      {"zero byte before BEGIN", std::string(1, '\0') + pkcs1, Error::PemFramingInvalid},
      {"zero byte between key and trailing zeros", pkcs1 + std::string("x\0\0", 3), Error::PemFramingInvalid},
      {"character outside base64", Replace(pkcs1, "\n", "\n*"), Error::Base64Invalid},
      {"base64 cut short", [&] { std::string t = pkcs1; t.erase(t.find(pkcs1End) - 2, 1); return t; }(), Error::Base64Invalid},
      {"padding in the middle", Replace(pkcs8, "\n", "\nAA==AAAA"), Error::Base64Invalid},
      {"empty body", "-----BEGIN RSA PRIVATE KEY-----\n" + pkcs1End + "\n", Error::Base64Invalid},
      {"last base64 line removed", withoutLastLine, Error::DerInvalid},
      {"512-bit key", ReadText(Fixture("rsa512-pkcs1.pem")), Error::KeyValuesInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RSAES rsa(Z4UD::RSAES_Option::OAEP);
    ExpectError([&] { rsa.setPrivateKey(c.text); }, c.error);
    EXPECT_EQ(rsa.getModulusBytes(), 0u);
  }
}

// Offsets inside the DER of a 2048-bit PKCS #1 key as openssl writes it:
// 30 82 LL LL | 02 01 00 | 02 82 01 01 00 n(256) | 02 03 01 00 01 | 02 82 01 0x d ...
constexpr std::size_t kVersionAt = 6, kModulusAt = 12, kExponentAt = 268;

TEST(RSAES, RefusesDamagedDer) {
  const Bytes pkcs1 = ReadBytes(Fixture("rsa2048-pkcs1.der"));
  const Bytes pkcs8 = ReadBytes(Fixture("rsa2048-pkcs8.der"));
  ASSERT_EQ(Bytes(pkcs1.begin() + kExponentAt, pkcs1.begin() + kExponentAt + 5), FromHex("0203010001"));
  auto edit = [](Bytes der, std::size_t at, unsigned char value) {
    der.at(at) = value;
    return der;
  };
  auto xorAt = [](Bytes der, std::size_t at) {
    der.at(at) ^= 0x40;
    return der;
  };
  Bytes nonMinimalLength = pkcs1;
  nonMinimalLength.erase(nonMinimalLength.begin(), nonMinimalLength.begin() + 2);
  nonMinimalLength.insert(nonMinimalLength.begin(), {0x30, 0x83, 0x00});
  Bytes trailing = pkcs1;
  trailing.push_back(0);
  // PKCS #8: 30 82 LL LL | 02 01 00 | 30 0d 06 09 <OID, last byte at 19> 05 00 | 04 82 LL LL | key at 26.
  ASSERT_EQ(Bytes(pkcs8.begin() + 11, pkcs8.begin() + 22), FromHex("2a864886f70d0101010500"));

  struct Case {
    const char* what;
    const char* label;
    Bytes der;
    Error::Code error;
  };
  const char* pkcs1Label = "RSA PRIVATE KEY";
  const Case cases[] = {
      {"outer length one too long", pkcs1Label, edit(pkcs1, 3, static_cast<unsigned char>(pkcs1[3] + 1)), Error::DerInvalid},
      {"outer length one too short", pkcs1Label, edit(pkcs1, 3, static_cast<unsigned char>(pkcs1[3] - 1)), Error::DerInvalid},
      {"indefinite length", pkcs1Label, edit(pkcs1, 1, 0x80), Error::DerInvalid},
      {"five length bytes", pkcs1Label, edit(pkcs1, 1, 0x85), Error::DerInvalid},
      {"non-minimal length", pkcs1Label, nonMinimalLength, Error::DerInvalid},
      {"byte after the key", pkcs1Label, trailing, Error::DerInvalid},
      {"outer tag not SEQUENCE", pkcs1Label, edit(pkcs1, 0, 0x31), Error::DerInvalid},
      {"version 1 (other primes)", pkcs1Label, edit(pkcs1, kVersionAt, 0x01), Error::KeyVersionUnsupported},
      {"modulus changed", pkcs1Label, xorAt(pkcs1, kModulusAt + 100), Error::KeyValuesInvalid},
      {"negative exponent", pkcs1Label, edit(pkcs1, kExponentAt + 2, 0x81), Error::KeyValuesInvalid},
      {"private exponent changed", pkcs1Label, xorAt(pkcs1, kExponentAt + 5 + 60), Error::KeyValuesInvalid},
      {"coefficient changed", pkcs1Label, xorAt(pkcs1, pkcs1.size() - 1), Error::KeyValuesInvalid},
      {"PKCS #1 body under the PKCS #8 label", "PRIVATE KEY", pkcs1, Error::DerInvalid},
      {"PKCS #8 body under the PKCS #1 label", pkcs1Label, pkcs8, Error::DerInvalid},
      {"PKCS #8 algorithm not rsaEncryption", "PRIVATE KEY", edit(pkcs8, 19, 0x0A), Error::KeyAlgorithmNotRsa},
      {"PKCS #8 version 1", "PRIVATE KEY", edit(pkcs8, 6, 0x01), Error::KeyVersionUnsupported},
      {"PKCS #8 parameters not NULL", "PRIVATE KEY", edit(pkcs8, 20, 0x04), Error::DerInvalid},
      {"PKCS #8 inner key changed", "PRIVATE KEY", xorAt(pkcs8, 26 + kModulusAt + 7), Error::KeyValuesInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RSAES rsa(Z4UD::RSAES_Option::OAEP);
    ExpectError([&] { rsa.setPrivateKey(Pem(c.label, c.der)); }, c.error);
  }
  // The undamaged bodies pass, so the failures above come from the damage.
  RSAES intact(Z4UD::RSAES_Option::OAEP);
  EXPECT_NO_THROW(intact.setPrivateKey(Pem(pkcs1Label, pkcs1)));
  EXPECT_NO_THROW(intact.setPrivateKey(Pem("PRIVATE KEY", pkcs8)));
}

TEST(RSAES, RefusesEveryTruncatedDer) {
  for (const auto& [file, label] : {std::pair{"rsa2048-pkcs1.der", "RSA PRIVATE KEY"}, std::pair{"rsa2048-pkcs8.der", "PRIVATE KEY"}}) {
    const Bytes der = ReadBytes(Fixture(file));
    for (std::size_t length = 1; length < der.size(); ++length) {
      RSAES rsa(Z4UD::RSAES_Option::OAEP);
      try {
        rsa.setPrivateKey(Pem(label, Bytes(der.begin(), der.begin() + static_cast<std::ptrdiff_t>(length))));
        ADD_FAILURE() << file << " cut to " << length << " bytes was accepted";
      } catch (const Z4UD::Exception& e) {
        ASSERT_EQ(e.getErrorNo(), Error::DerInvalid.number) << file << " cut to " << length;
      }
    }
  }
}

TEST(RSAES, FailedSetPrivateKeyKeepsThePreviousKey) {
  RSAES rsa(Z4UD::RSAES_Option::OAEP);
  rsa.setPrivateKey(ReadText(Fixture("rsa3072-pkcs8.pem")));
  EXPECT_THROW(rsa.setPrivateKey("garbage"), Z4UD::Exception);
  EXPECT_THROW(rsa.setPrivateKey(ReadText(Fixture("encrypted-pkcs8.pem"))), Z4UD::Exception);
  EXPECT_EQ(rsa.getModulusBytes(), 384u);
  Bytes out;
  rsa.decrypt(out, ReadBytes(Fixture("message16-3072.oaep")));
  EXPECT_EQ(out, ReadBytes(Fixture("message16-3072.bin")));
}

}  // namespace
