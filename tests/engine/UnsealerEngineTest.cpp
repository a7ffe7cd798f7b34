// Unsealer's engine under Wine: it opens a password-sealed cabinet in place
// with the key SetPasswordKey derived, never seals and never asks.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CipherFileEngine.h"
#include "EngineTestSupport.h"
#include "PasswordKey.h"
#include "Z4Uzezov.h"

namespace {

constexpr int kDecrypt = CCipherFileEngine::ModeDecrypt;
const unsigned char kSalt[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 22, 33, 44, 55, 66};

// A sealed file laid out by hand: the header bytes, then every chunk through
// its own Z4Uzezov with the password key (md5(md5(md5(salt+password))) in hex).
Bytes SealByHand(const Bytes& plain, const char* password) {
  Bytes key;
  EXPECT_TRUE(DerivePasswordKey(kSalt, sizeof kSalt, password, key));
  char digest[33] = {};
  EXPECT_EQ(Md5Hex(digest, 32, key.data(), key.size()), 0);
  Bytes out = Text("$be7847d6f53$");
  out.insert(out.end(), digest, digest + 32);
  for (std::size_t start = 0; start < plain.size(); start += SealedFile::kChunkSize) {
    const Bytes part(plain.begin() + start, plain.begin() + std::min(plain.size(), start + SealedFile::kChunkSize));
    Z4UD::Z4Uzezov cipher(256, key);
    cipher.createKeyStream();
    Bytes sealed;
    cipher.encryptStream(sealed, part);
    out.insert(out.end(), sealed.begin(), sealed.end());
  }
  return out;
}

class UnsealerEngine : public ::testing::Test {
 protected:
  CEngineScratch scratch;
  CScriptedUser user;  // any question fails the test
};

TEST_F(UnsealerEngine, OpensThePayloadInPlaceInTheWorkFolder) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{77}, 2 * SealedFile::kChunkSize + 5}) {
    SCOPED_TRACE(size);
    const Bytes cabinet = RandomBytes(size, 5);
    CCipherFileEngine engine(&user, kDecrypt, 0x30007, CCipherFileEngine::OverwriteAll);
    // As the unseal job does it: the payload file lies in the work folder.
    const std::string work = scratch.WorkFolder();
    ASSERT_EQ(CCipherFileEngine::WorkFilePath().rfind(work, 0), 0u);
    const std::string payload = work + "filedecode.tmp" + std::to_string(GetCurrentProcessId());
    WriteAll(payload, SealByHand(cabinet, "open sesame"));
    ASSERT_EQ(engine.SetPasswordKey(kSalt, sizeof kSalt, "open sesame"), 1);
    ASSERT_EQ(engine.ProcessFile(payload, work), 1);
    EXPECT_TRUE(ReadAll(payload) == cabinet);
    const std::vector<std::string> left = scratch.WorkFiles();
    ASSERT_EQ(left.size(), 1u) << "only the payload file stays";
    EXPECT_EQ(work + left[0], payload);
    DeleteFileA(payload.c_str());
  }
}

TEST_F(UnsealerEngine, WorkFileCarriesTheProcessId) {
  EXPECT_EQ(CCipherFileEngine::WorkFilePath(),
            scratch.WorkFolder() + "filecode.tmp" + std::to_string(GetCurrentProcessId()));
}

TEST_F(UnsealerEngine, OverwritesWithoutAskingWhateverPolicyItIsGiven) {
  const Bytes plain = Text("a plain file inside the cabinet");
  WriteAll(scratch.Src("a.txt"), plain);
  WriteAll(scratch.Dst("a.txt"), Text("old"));
  CCipherFileEngine engine(&user, kDecrypt, 0x30007, CCipherFileEngine::Ask);
  EXPECT_EQ(engine.ProcessFile(scratch.Src("a.txt"), scratch.Dst()), 1);
  EXPECT_EQ(ReadAll(scratch.Dst("a.txt")), plain);
  EXPECT_TRUE(user.events.empty());
}

TEST_F(UnsealerEngine, NeverSealsAndNeedsItsKey) {
  WriteAll(scratch.Src("a.txt"), Text("plain enough and longer than forty-five bytes in all"));
  CCipherFileEngine sealer(&user, CCipherFileEngine::ModeEncrypt, 0x30007, CCipherFileEngine::OverwriteAll);
  EXPECT_EQ(sealer.ProcessFile(scratch.Src("a.txt"), scratch.Dst()), 0);
  EXPECT_FALSE(FileExists(scratch.Dst("a.txt")));

  WriteAll(scratch.Src("pack.CAB"), SealByHand(Text("cabinet"), "pw"));
  CCipherFileEngine keyless(&user, kDecrypt, 0x30007, CCipherFileEngine::OverwriteAll);
  EXPECT_EQ(keyless.ProcessFile(scratch.Src("pack.CAB"), scratch.Dst()), 0);
  EXPECT_FALSE(FileExists(scratch.Dst("pack.CAB")));
  EXPECT_TRUE(scratch.WorkFiles().empty());
}

TEST_F(UnsealerEngine, PasswordCheckTellsRightFromWrong) {
  CCipherFileEngine engine(&user, kDecrypt, 0x30007, CCipherFileEngine::OverwriteAll);
  char stored[33] = {}, typed[33] = {};
  ASSERT_EQ(engine.ComputePasswordCheck(stored, 32, kSalt, 16, "right"), 1);
  ASSERT_EQ(engine.ComputePasswordCheck(typed, 32, kSalt, 16, "right"), 1);
  EXPECT_EQ(std::strncmp(stored, typed, 32), 0);
  ASSERT_EQ(engine.ComputePasswordCheck(typed, 32, kSalt, 16, "wrong"), 1);
  EXPECT_NE(std::strncmp(stored, typed, 32), 0);
}

}  // namespace
