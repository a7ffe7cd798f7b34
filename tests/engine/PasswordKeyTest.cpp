// Md5Hex, the password check and the password key, against published MD5
// vectors (RFC 1321) and values from Python's hashlib.
#include "PasswordKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PasswordKnownAnswer.h"
#include "WorkFilePath.h"

namespace {

TEST(Md5Hex, MatchesTheRfc1321TestSuite) {
  const struct {
    std::string message, digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    char out[33];
    std::memset(out, 'x', sizeof out);
    ASSERT_EQ(Md5Hex(out, 32, c.message.data(), c.message.size()), 0) << c.message;
    EXPECT_EQ(std::string(out, 33), c.digest + '\0') << c.message;
  }
}

TEST(Md5Hex, RefusesTooSmallAnOutput) {
  char out[33];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(Md5Hex(out, 31, "abc", 3), -1);
  EXPECT_EQ(out[0], 'x') << "a refused call leaves the output alone";
  EXPECT_EQ(Md5Hex(nullptr, 32, "abc", 3), -1);
  // A larger capacity is zeroed beyond the terminator.
  char wide[41];
  std::memset(wide, 'x', sizeof wide);
  ASSERT_EQ(Md5Hex(wide, 40, "abc", 3), 0);
  EXPECT_EQ(std::string(wide, 41), "900150983cd24fb0d6963f7d28e17f72" + std::string(8, '\0') + "x");
}

TEST(PasswordKey, CheckAndKeyFollowTheDigestChain) {
  using namespace known_answer;
  char check[33] = {};
  ASSERT_TRUE(ComputePasswordCheck(check, 32, kSalt, sizeof kSalt, kPassword));
  EXPECT_STREQ(check, kPasswordCheck);
  std::vector<unsigned char> key;
  ASSERT_TRUE(DerivePasswordKey(kSalt, sizeof kSalt, kPassword, key));
  EXPECT_EQ(std::string(key.begin(), key.end()), kPasswordKey);
  // A code page 932 password is digested as its bytes ("パス" = 83 70 83 58).
  ASSERT_TRUE(ComputePasswordCheck(check, 32, kSalt, sizeof kSalt, "\x83\x70\x83\x58"));
  EXPECT_STREQ(check, "92be185915c2217114526b9d528aed93");
}

TEST(WorkFolder, AppendsOneSeparatorAndTheFolderName) {
  const struct {
    std::string temp, expected;
  } cases[] = {
      {"C:\\Temp", "C:\\Temp\\TSV4TMP\\"},
      {"C:\\Temp\\", "C:\\Temp\\TSV4TMP\\"},
      {"", "\\TSV4TMP\\"},  // TEMP unset or empty: the root of the current drive
      {"\\", "\\TSV4TMP\\"},
      {"D:", "D:\\TSV4TMP\\"},
      // 表 ends in the byte 0x5C, which is no separator there.
      {"C:\\\x95\x5C", "C:\\\x95\x5C\\TSV4TMP\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(WorkFolderFor(c.temp), c.expected) << c.temp;
}

}  // namespace
