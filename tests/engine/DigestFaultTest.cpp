// Both engines with a failing digest service: nothing may be sealed with a
// key or check made of zeros.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "CipherFileEngine.h"
#include "EngineTestSupport.h"
#include "PasswordKnownAnswer.h"
#ifndef TESS_ENGINE_UNSEALER
#include "SealdeskEngineTexts.h"
#endif

namespace {

using namespace known_answer;

// The engine of this build, made as its program makes it.
std::unique_ptr<CCipherFileEngine> MakeEngine(IJobUser& user, int mode, int allowedMask) {
#ifdef TESS_ENGINE_UNSEALER
  return std::make_unique<CCipherFileEngine>(&user, mode, allowedMask, CCipherFileEngine::OverwriteAll);
#else
  return std::make_unique<CCipherFileEngine>(&user, kSealdeskEngineTexts, mode, allowedMask,
                                             CCipherFileEngine::OverwriteAll);
#endif
}

TEST(BrokenDigest, PasswordCheckFailsWithAnAllZeroOutput) {
  CScriptedUser user;
  auto engine = MakeEngine(user, CCipherFileEngine::ModeEncrypt, CCipherFileEngine::AllowEncrypt);
  char check[33];
  std::memset(check, 'x', sizeof check);
  EXPECT_EQ(engine->ComputePasswordCheck(check, 32, kSalt, sizeof kSalt, kPassword), 0);
  EXPECT_EQ(std::string(check, 33), std::string(33, '\0'));
#ifndef TESS_ENGINE_UNSEALER
  EXPECT_EQ(engine->GetStatus(), CCipherFileEngine::KeyFailed);
#endif
}

#ifdef TESS_ENGINE_UNSEALER
TEST(BrokenDigest, UnsealerTakesThePasswordAsWrongAndOpensNothing) {
  CEngineScratch scratch;
  CScriptedUser user;
  auto engine = MakeEngine(user, CCipherFileEngine::ModeDecrypt, CCipherFileEngine::AllowAll);
  // A stored check can never equal the all-zero output of a failed digest.
  char typed[33] = {};
  EXPECT_EQ(engine->ComputePasswordCheck(typed, 32, kSalt, sizeof kSalt, kPassword), 0);
  EXPECT_NE(std::strncmp(typed, kPasswordCheck, 32), 0);
  EXPECT_EQ(engine->SetPasswordKey(kSalt, sizeof kSalt, kPassword), 0);
  Bytes sealed = Text("$be7847d6f53$");
  sealed.resize(45 + 10, 'a');
  WriteAll(scratch.Src("pack.CAB"), sealed);
  EXPECT_EQ(engine->ProcessFile(scratch.Src("pack.CAB"), scratch.Dst()), 0);
  EXPECT_FALSE(FileExists(scratch.Dst("pack.CAB")));
  EXPECT_TRUE(scratch.WorkFiles().empty());
}
#else
TEST(BrokenDigest, SealdeskRefusesToSealWithStatus4) {
  CEngineScratch scratch;
  WriteAll(scratch.Src("pack.CAB"), Text("cabinet bytes"));
  for (const bool password : {true, false}) {
    CScriptedUser user;
    auto engine = MakeEngine(user, CCipherFileEngine::ModeEncrypt, CCipherFileEngine::AllowEncrypt);
    ASSERT_EQ(engine->LoadCompanyKeyMaterialFrom(KeyFixture("main")), 1);
    if (password) engine->SetRunMode(SealMode::SelfDecrypt);
    EXPECT_EQ(engine->ProcessFile(scratch.Src("pack.CAB"), scratch.Dst(), kSalt, sizeof kSalt, kPassword), 0)
        << password;
    EXPECT_EQ(engine->GetStatus(), CCipherFileEngine::KeyFailed) << password;
    EXPECT_FALSE(FileExists(scratch.Dst("pack.CAB")));
    EXPECT_EQ(ReadAll(scratch.Src("pack.CAB")), Text("cabinet bytes"));
    EXPECT_TRUE(scratch.WorkFiles().empty());
  }
}
#endif

}  // namespace
