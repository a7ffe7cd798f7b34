// Unsealer's engine under Wine: it opens a password-sealed cabinet in place
// with the key SetPasswordKey derived, never seals and never asks.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ChunkByChunk.h"
#include "CipherFileEngine.h"
#include "EngineTestSupport.h"
#include "PasswordKey.h"
#include "PasswordKnownAnswer.h"

namespace {

using namespace known_answer;

constexpr int kDecrypt = CCipherFileEngine::ModeDecrypt;
constexpr int kAllowAll = CCipherFileEngine::AllowAll;

// A sealed file laid out by hand with the known password key: the header
// bytes, then the body chunk by chunk.
Bytes SealByHand(const Bytes& plain) {
  const Bytes key = Text(kPasswordKey);
  char digest[33] = {};
  EXPECT_EQ(Md5Hex(digest, 32, key.data(), key.size()), 0);
  Bytes out = Text("$be7847d6f53$");
  out.insert(out.end(), digest, digest + 32);
  const Bytes body = ChunkByChunk(ChunkDirection::Encrypt, plain, SealedFile::kChunkSize, key);
  out.insert(out.end(), body.begin(), body.end());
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
    CCipherFileEngine engine(&user, kDecrypt, kAllowAll, CCipherFileEngine::OverwriteAll);
    // As the unseal job does it: the payload file lies in the work folder.
    const std::string work = scratch.WorkFolder();
    ASSERT_EQ(CCipherFileEngine::WorkFilePath().rfind(work, 0), 0u);
    const std::string payload = work + "filedecode.tmp" + std::to_string(GetCurrentProcessId());
    WriteAll(payload, SealByHand(cabinet));
    ASSERT_EQ(engine.SetPasswordKey(kSalt, sizeof kSalt, kPassword), 1);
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
  CCipherFileEngine engine(&user, kDecrypt, kAllowAll, CCipherFileEngine::Ask);
  EXPECT_EQ(engine.ProcessFile(scratch.Src("a.txt"), scratch.Dst()), 1);
  EXPECT_EQ(ReadAll(scratch.Dst("a.txt")), plain);
  EXPECT_TRUE(user.events.empty());
}

TEST_F(UnsealerEngine, NeverSealsAndNeedsItsKey) {
  WriteAll(scratch.Src("a.txt"), Text("plain enough and longer than forty-five bytes in all"));
  CCipherFileEngine sealer(&user, CCipherFileEngine::ModeEncrypt, kAllowAll, CCipherFileEngine::OverwriteAll);
  EXPECT_EQ(sealer.ProcessFile(scratch.Src("a.txt"), scratch.Dst()), 0);
  EXPECT_FALSE(FileExists(scratch.Dst("a.txt")));

  WriteAll(scratch.Src("pack.CAB"), SealByHand(Text("cabinet")));
  CCipherFileEngine keyless(&user, kDecrypt, kAllowAll, CCipherFileEngine::OverwriteAll);
  EXPECT_EQ(keyless.ProcessFile(scratch.Src("pack.CAB"), scratch.Dst()), 0);
  EXPECT_FALSE(FileExists(scratch.Dst("pack.CAB")));
  EXPECT_TRUE(scratch.WorkFiles().empty());
}

TEST_F(UnsealerEngine, PasswordCheckIsTheKnownAnswerAndTellsRightFromWrong) {
  CCipherFileEngine engine(&user, kDecrypt, kAllowAll, CCipherFileEngine::OverwriteAll);
  char typed[33] = {};
  ASSERT_EQ(engine.ComputePasswordCheck(typed, 32, kSalt, sizeof kSalt, kPassword), 1);
  EXPECT_STREQ(typed, kPasswordCheck);
  ASSERT_EQ(engine.ComputePasswordCheck(typed, 32, kSalt, sizeof kSalt, "wrong"), 1);
  EXPECT_NE(std::strncmp(typed, kPasswordCheck, 32), 0);
}

}  // namespace
