// Both engines with a failing digest service: nothing may be sealed with a
// key or check made of zeros.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "CipherFileEngine.h"
#include "EngineTestSupport.h"

namespace {

const unsigned char kSalt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

TEST(BrokenDigest, PasswordCheckFailsWithAnAllZeroOutput) {
  CScriptedUser user;
  CCipherFileEngine engine(&user, CCipherFileEngine::ModeEncrypt, 0x10007, CCipherFileEngine::OverwriteAll);
  char check[33];
  std::memset(check, 'x', sizeof check);
  EXPECT_EQ(engine.ComputePasswordCheck(check, 32, kSalt, 16, "secret"), 0);
  EXPECT_EQ(std::string(check, 33), std::string(33, '\0'));
#ifndef TESS_ENGINE_UNSEALER
  EXPECT_EQ(engine.GetStatus(), CCipherFileEngine::KeyFailed);
#endif
}

#ifdef TESS_ENGINE_UNSEALER
TEST(BrokenDigest, UnsealerTakesThePasswordAsWrongAndOpensNothing) {
  CEngineScratch scratch;
  CScriptedUser user;
  CCipherFileEngine engine(&user, CCipherFileEngine::ModeDecrypt, 0x30007, CCipherFileEngine::OverwriteAll);
  // A stored check can never equal the all-zero output of a failed digest.
  char typed[33] = {};
  EXPECT_EQ(engine.ComputePasswordCheck(typed, 32, kSalt, 16, "secret"), 0);
  EXPECT_NE(std::strncmp(typed, "915ea41938515a667492f89759329f2f", 32), 0);
  EXPECT_EQ(engine.SetPasswordKey(kSalt, 16, "secret"), 0);
  Bytes sealed = Text("$be7847d6f53$");
  sealed.resize(45 + 10, 'a');
  WriteAll(scratch.Src("pack.CAB"), sealed);
  EXPECT_EQ(engine.ProcessFile(scratch.Src("pack.CAB"), scratch.Dst()), 0);
  EXPECT_FALSE(FileExists(scratch.Dst("pack.CAB")));
  EXPECT_TRUE(scratch.WorkFiles().empty());
}
#else
TEST(BrokenDigest, SealdeskRefusesToSealWithStatus4) {
  CEngineScratch scratch;
  WriteAll(scratch.Src("pack.CAB"), Text("cabinet bytes"));
  for (const bool password : {true, false}) {
    CScriptedUser user;
    CCipherFileEngine engine(&user, CCipherFileEngine::ModeEncrypt, 0x10007, CCipherFileEngine::OverwriteAll);
    ASSERT_EQ(engine.LoadCompanyKeyMaterialFrom(KeyFixture("main")), 1);
    if (password) engine.SetRunMode(2);
    EXPECT_EQ(engine.ProcessFile(scratch.Src("pack.CAB"), scratch.Dst(), kSalt, 16, "secret"), 0) << password;
    EXPECT_EQ(engine.GetStatus(), CCipherFileEngine::KeyFailed) << password;
    EXPECT_FALSE(FileExists(scratch.Dst("pack.CAB")));
    EXPECT_EQ(ReadAll(scratch.Src("pack.CAB")), Text("cabinet bytes"));
    EXPECT_TRUE(scratch.WorkFiles().empty());
  }
}
#endif

}  // namespace
