// Key files made by the stock openssl commands (make-key-fixtures.sh) read and
// opened as Sealdesk does.
#include "CompanyKeyMaterial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PasswordKey.h"
#include "TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string Fixture(const std::string& installation) { return std::string(KEY_FIXTURE_DIR) + "/" + installation + "/"; }

std::string Digest(const Bytes& key) {
  char out[33] = {};
  EXPECT_EQ(Md5Hex(out, 32, key.data(), key.size()), 0);
  return out;
}

std::string OpensslDigest(const std::string& installation) {
  const Bytes text = ReadAll(Fixture(installation) + "company.md5");
  return std::string(text.begin(), text.begin() + std::min<std::size_t>(32, text.size()));
}

TEST(CompanyKey, OpensslMadeKeyFilesGiveTheNormalisedKey) {
  const struct {
    const char* installation;
    std::size_t rsaResultLength;
  } cases[] = {
      {"main", 16},   // PKCS #1, 3072 bits
      {"pkcs8", 16},  // PKCS #8, 2048 bits
      {"short", 5},   // cut to 5 bytes and 11 zero bytes
      {"long", 20},   // its first 16 bytes
      {"zero", 16},   // zero bytes after the END line
  };
  for (const auto& c : cases) {
    Bytes encrypted;
    std::string privateKey;
    ASSERT_TRUE(ReadCompanyKeyMaterial(Fixture(c.installation), encrypted, privateKey)) << c.installation;
    EXPECT_EQ(encrypted, ReadAll(Fixture(c.installation) + kEncryptedKeyFileName)) << c.installation;
    const Bytes keyFile = ReadAll(Fixture(c.installation) + kPrivateKeyFileName);
    EXPECT_EQ(Bytes(privateKey.begin(), privateKey.end()), keyFile) << c.installation << ": read whole, zero bytes too";

    Bytes key(3, 0xEE);
    ASSERT_EQ(RecoverCompanyKey(key, encrypted, privateKey), 0) << c.installation;
    Bytes expected = ReadAll(Fixture(c.installation) + "company.bin");
    ASSERT_EQ(expected.size(), c.rsaResultLength);
    expected.resize(16, 0);
    EXPECT_EQ(key, expected) << c.installation;
    EXPECT_EQ(Digest(key), OpensslDigest(c.installation)) << c.installation;
  }
}

TEST(CompanyKey, RefusedMaterialReportsTheLibraryError) {
  Bytes encrypted;
  std::string privateKey;
  ASSERT_TRUE(ReadCompanyKeyMaterial(Fixture("broken"), encrypted, privateKey));
  Bytes key(4, 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RecoverCompanyKey(key, encrypted, privateKey), -1);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.rfind("Error Code=900000", 0), 0u) << printed;
  EXPECT_TRUE(key.empty());

  // Another company's ciphertext under this private key.
  ASSERT_TRUE(ReadCompanyKeyMaterial(Fixture("main"), encrypted, privateKey));
  Bytes otherEncrypted;
  std::string otherPrivateKey;
  ASSERT_TRUE(ReadCompanyKeyMaterial(Fixture("other"), otherEncrypted, otherPrivateKey));
  testing::internal::CaptureStdout();
  EXPECT_EQ(RecoverCompanyKey(key, otherEncrypted, privateKey), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Error Code="), std::string::npos);
}

TEST(CompanyKey, PresenceNeedsBothFiles) {
  TempFolder folder;
  const std::string dir = folder.Path("");
  const Bytes drv = ReadAll(Fixture("main") + kEncryptedKeyFileName);
  const Bytes sys = ReadAll(Fixture("main") + kPrivateKeyFileName);
  EXPECT_FALSE(KeyFilesPresentIn(dir));
  WriteAll(KeyFilePath(dir, kEncryptedKeyFileName), drv);
  EXPECT_FALSE(KeyFilesPresentIn(dir)) << "only the encrypted key";
  Bytes encrypted{1};
  std::string privateKey = "x";
  EXPECT_FALSE(ReadCompanyKeyMaterial(dir, encrypted, privateKey));
  EXPECT_TRUE(encrypted.empty() && privateKey.empty());
  WriteAll(KeyFilePath(dir, kPrivateKeyFileName), sys);
  EXPECT_TRUE(KeyFilesPresentIn(dir));
  std::remove(KeyFilePath(dir, kEncryptedKeyFileName).c_str());
  EXPECT_FALSE(KeyFilesPresentIn(dir)) << "only the private key";
  EXPECT_TRUE(KeyFilesPresentIn(Fixture("main")));
}

}  // namespace
