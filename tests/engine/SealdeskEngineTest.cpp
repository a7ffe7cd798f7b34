// Sealdesk's engine under Wine: sealing and opening with openssl-made key
// files, dispatch, overwrite questions, statuses and their messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ChunkByChunk.h"
#include "CipherFileEngine.h"
#include "CompanyKeyMaterial.h"
#include "EngineTestSupport.h"
#include "PasswordKey.h"
#include "PasswordKnownAnswer.h"
#include "SealdeskEngineTexts.h"

namespace {

constexpr int kEncrypt = CCipherFileEngine::ModeEncrypt;
constexpr int kDecrypt = CCipherFileEngine::ModeDecrypt;
constexpr int kAllowEncrypt = CCipherFileEngine::AllowEncrypt;
constexpr int kAllowDecrypt = CCipherFileEngine::AllowDecrypt;
constexpr int kAllowDecryptWithoutPlain = CCipherFileEngine::AllowDecryptWithoutPlain;

class SealdeskEngine : public ::testing::Test {
 protected:
  std::unique_ptr<CCipherFileEngine> Engine(int mode, int mask, int policy, const std::string& keys = "main") {
    auto engine = std::make_unique<CCipherFileEngine>(&user, kSealdeskEngineTexts, mode, mask, policy);
    EXPECT_EQ(engine->LoadCompanyKeyMaterialFrom(KeyFixture(keys)), 1) << keys;
    return engine;
  }

  // Seals `content` as src\name with the main key files; returns the sealed bytes.
  Bytes Seal(const std::string& name, const Bytes& content, const std::string& keys = "main") {
    WriteAll(scratch.Src(name), content);
    auto engine = Engine(kEncrypt, kAllowEncrypt, CCipherFileEngine::OverwriteAll, keys);
    EXPECT_EQ(engine->ProcessFile(scratch.Src(name), scratch.Dst()), 1);
    EXPECT_EQ(ReadAll(scratch.Src(name)), content) << "the source is never changed";
    Bytes sealed = ReadAll(scratch.Dst(name));
    DeleteFileA(scratch.Dst(name).c_str());
    return sealed;
  }

  void ExpectNoWorkFile() { EXPECT_TRUE(scratch.WorkFiles().empty()) << scratch.WorkFiles().front(); }

  CEngineScratch scratch;
  CScriptedUser user;
};

TEST_F(SealdeskEngine, SealedHeaderCarriesTheMagicAndOpensslsDigestOfTheCompanyKey) {
  for (const char* keys : {"main", "pkcs8", "short", "long", "zero"}) {
    const Bytes sealed = Seal("letter.txt", Text("hello"), keys);
    ASSERT_EQ(sealed.size(), 45u + 5u) << keys;
    EXPECT_EQ(std::string(sealed.begin(), sealed.begin() + 13), "$be7847d6f53$") << keys;
    EXPECT_EQ(std::string(sealed.begin() + 13, sealed.begin() + 45), OpensslDigest(keys)) << keys;
    EXPECT_NE(std::string(sealed.begin() + 45, sealed.end()), "hello") << keys;
    ExpectNoWorkFile();
  }
}

TEST_F(SealdeskEngine, SealsAndOpensEverySizeBackToTheSource) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{44}, std::size_t{45},
                                 std::size_t{100'003}}) {
    SCOPED_TRACE(size);
    const Bytes plain = RandomBytes(size, static_cast<unsigned>(size) + 1);
    const Bytes sealed = Seal("data.bin", plain);
    ASSERT_EQ(sealed.size(), 45 + size);
    WriteAll(scratch.Src("sealed.bin"), sealed);
    auto engine = Engine(kDecrypt, kAllowDecrypt, CCipherFileEngine::Ask);
    ASSERT_EQ(engine->ProcessFile(scratch.Src("sealed.bin"), scratch.Dst()), 1);
    EXPECT_EQ(ReadAll(scratch.Dst("sealed.bin")), plain);
    EXPECT_EQ(ReadAll(scratch.Src("sealed.bin")), sealed);
    EXPECT_EQ(engine->GetStatus(), CCipherFileEngine::StatusNone);
    ExpectNoWorkFile();
    DeleteFileA(scratch.Dst("sealed.bin").c_str());
  }
}

// The body chunk by chunk through the cipher API, with the key openssl encrypted.
Bytes OpenChunkByChunk(const Bytes& sealed, std::size_t chunkSize) {
  const Bytes key = ReadAll(KeyFixture("main") + "company16.bin");
  return ChunkByChunk(ChunkDirection::Decrypt, Bytes(sealed.begin() + 45, sealed.end()), chunkSize, key);
}

TEST_F(SealdeskEngine, MultiChunkFilesAreChunkedAsTheFormatSaysWhateverTheBuffers) {
  const Bytes plain = RandomBytes(2 * SealedFile::kChunkSize + 5, 42);
  const Bytes sealed = Seal("big.bin", plain);
  ASSERT_EQ(sealed.size(), 45 + plain.size());
  EXPECT_EQ(OpenChunkByChunk(sealed, SealedFile::kChunkSize), plain);
  EXPECT_NE(OpenChunkByChunk(sealed, 1024), plain) << "1,024-byte chunks must not open it";

  // The same bytes from the one-thread loop with the fallback buffers.
  WriteAll(scratch.Src("big.bin"), plain);
  auto engine = Engine(kEncrypt, kAllowEncrypt, CCipherFileEngine::OverwriteAll);
  ChunkLoopSettings small;
  small.transformThreads = 0;
  small.bufferSize = kFallbackBufferSize;
  engine->SetChunkLoopSettings(small);
  ASSERT_EQ(engine->ProcessFile(scratch.Src("big.bin"), scratch.Dst()), 1);
  EXPECT_TRUE(ReadAll(scratch.Dst("big.bin")) == sealed);

  // And it opens again through the engine.
  WriteAll(scratch.Src("big.sealed"), sealed);
  auto opener = Engine(kDecrypt, kAllowDecrypt, CCipherFileEngine::OverwriteAll);
  ASSERT_EQ(opener->ProcessFile(scratch.Src("big.sealed"), scratch.Dst()), 1);
  EXPECT_TRUE(ReadAll(scratch.Dst("big.sealed")) == plain);
  ExpectNoWorkFile();
}

TEST_F(SealdeskEngine, BodiesOnEitherSideOfOneChunkSealAndOpenAlike) {
  // A body within one chunk runs without the transform threads; its bytes must not show it.
  ChunkLoopSettings settings;
  settings.chunkSize = 1000;
  settings.transformThreads = 2;
  for (const std::size_t size : {0u, 1u, 999u, 1000u, 1001u, 2500u}) {
    SCOPED_TRACE(size);
    const Bytes plain = RandomBytes(size, static_cast<unsigned>(size) + 1);
    WriteAll(scratch.Src("body.bin"), plain);
    auto sealer = Engine(kEncrypt, kAllowEncrypt, CCipherFileEngine::OverwriteAll);
    sealer->SetChunkLoopSettings(settings);
    ASSERT_EQ(sealer->ProcessFile(scratch.Src("body.bin"), scratch.Dst()), 1);
    const Bytes sealed = ReadAll(scratch.Dst("body.bin"));
    ASSERT_EQ(sealed.size(), 45 + size);
    EXPECT_TRUE(OpenChunkByChunk(sealed, settings.chunkSize) == plain);

    WriteAll(scratch.Src("body.sealed"), sealed);
    auto opener = Engine(kDecrypt, kAllowDecrypt, CCipherFileEngine::OverwriteAll);
    opener->SetChunkLoopSettings(settings);
    ASSERT_EQ(opener->ProcessFile(scratch.Src("body.sealed"), scratch.Dst()), 1);
    EXPECT_TRUE(ReadAll(scratch.Dst("body.sealed")) == plain);
  }
  ExpectNoWorkFile();
}

TEST_F(SealdeskEngine, DispatchesOnKindOrModeWithinTheMask) {
  const Bytes plain = Text("plain text that is long enough to be more than a header, surely");
  const Bytes sealed = Seal("x", plain);
  Bytes selfDecrypting = Text("$be7847d6f53$ program bytes of some length, more than forty-five");
  const Bytes marker = Text("!$be7847d6f53$!");
  selfDecrypting.insert(selfDecrypting.end(), marker.begin(), marker.end());
  WriteAll(scratch.Src("plain.txt"), plain);
  WriteAll(scratch.Src("sealed.txt"), sealed);
  WriteAll(scratch.Src("program.exe"), selfDecrypting);

  enum Outcome { SealedResult, Copied, Opened, Nothing };
  const struct {
    int mode, mask;
    const char* file;
    int result;
    int status;
    Outcome outcome;
  } cases[] = {
      {kEncrypt, kAllowEncrypt, "plain.txt", 1, 0, SealedResult},
      {kEncrypt, kAllowEncrypt, "sealed.txt", 1, 0, Copied},
      {kEncrypt, kAllowEncrypt, "program.exe", 1, 0, Copied},
      {kDecrypt, kAllowDecrypt, "sealed.txt", 1, 0, Opened},
      {kDecrypt, kAllowDecrypt, "plain.txt", 1, 0, Copied},
      {kDecrypt, kAllowDecrypt, "program.exe", 1, 0, Copied},
      {kDecrypt, kAllowDecryptWithoutPlain, "plain.txt", 0, CCipherFileEngine::KindNotAllowed, Nothing},
      {kDecrypt, kAllowDecryptWithoutPlain, "sealed.txt", 1, 0, Opened},
      {kDecrypt, kAllowDecryptWithoutPlain, "program.exe", 1, 0, Copied},
      {kEncrypt, kEncrypt | Plain | SelfDecrypting, "sealed.txt", 0, CCipherFileEngine::KindNotAllowed, Nothing},
      {kEncrypt, kAllowDecrypt, "plain.txt", 0, 0, Nothing},  // the mode itself is not allowed
      {kEncrypt, kAllowEncrypt, "missing.txt", 0, CCipherFileEngine::OpenFailed, Nothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.mode << "/" << c.mask << " " << c.file);
    auto engine = Engine(c.mode, c.mask, CCipherFileEngine::Ask);
    EXPECT_EQ(engine->ProcessFile(scratch.Src(c.file), scratch.Dst()), c.result);
    EXPECT_EQ(engine->GetStatus(), c.status);
    const Bytes source = ReadAll(scratch.Src(c.file));
    const Bytes result = ReadAll(scratch.Dst(c.file));
    switch (c.outcome) {
      case SealedResult:
        EXPECT_EQ(result.size(), source.size() + 45);
        EXPECT_EQ(std::string(result.begin(), result.begin() + 13), "$be7847d6f53$");
        break;
      case Copied:
        EXPECT_EQ(result, source);
        break;
      case Opened:
        EXPECT_EQ(result, plain);
        break;
      case Nothing:
        EXPECT_FALSE(FileExists(scratch.Dst(c.file)));
        break;
    }
    DeleteFileA(scratch.Dst(c.file).c_str());
    ExpectNoWorkFile();
  }
  EXPECT_TRUE(user.events.empty());
}

TEST_F(SealdeskEngine, PasswordSealedFilesDoNotOpenWithTheCompanyKey) {
  const Bytes plain = Text("the contents of a cabinet, more or less");
  WriteAll(scratch.Src("pack.CAB"), plain);
  using namespace known_answer;
  auto sealer = Engine(kEncrypt, kAllowEncrypt, CCipherFileEngine::OverwriteAll);
  sealer->SetRunMode(SealMode::SelfDecrypt);
  ASSERT_EQ(sealer->ProcessFile(scratch.Src("pack.CAB"), scratch.Src(), kSalt, sizeof kSalt, kPassword), 1);
  const Bytes sealed = ReadAll(scratch.Src("pack.CAB"));
  ASSERT_EQ(sealed.size(), plain.size() + 45);
  // Its digest is that of the password key, not of the company key.
  const Bytes key = Text(kPasswordKey);
  char digest[33] = {};
  ASSERT_EQ(Md5Hex(digest, 32, key.data(), key.size()), 0);
  EXPECT_EQ(std::string(sealed.begin() + 13, sealed.begin() + 45), digest);

  auto opener = Engine(kDecrypt, kAllowDecrypt, CCipherFileEngine::Ask);
  EXPECT_EQ(opener->ProcessFile(scratch.Src("pack.CAB"), scratch.Dst()), 0);
  EXPECT_EQ(opener->GetStatus(), CCipherFileEngine::WrongKey);
  EXPECT_FALSE(FileExists(scratch.Dst("pack.CAB")));
  ExpectNoWorkFile();
}

// The password key seals every chunk of a large file, not only the first: the
// body against the cipher API chunk by chunk with the known 256-bit key.
TEST_F(SealdeskEngine, PasswordSealingUsesThePasswordKeyForEveryChunk) {
  using namespace known_answer;
  const Bytes plain = RandomBytes(2 * SealedFile::kChunkSize + 5, 43);
  WriteAll(scratch.Src("pack.CAB"), plain);
  auto sealer = Engine(kEncrypt, kAllowEncrypt, CCipherFileEngine::OverwriteAll);
  sealer->SetRunMode(SealMode::SelfDecrypt);
  ASSERT_EQ(sealer->ProcessFile(scratch.Src("pack.CAB"), scratch.Dst(), kSalt, sizeof kSalt, kPassword), 1);
  const Bytes sealed = ReadAll(scratch.Dst("pack.CAB"));
  ASSERT_EQ(sealed.size(), 45 + plain.size());
  const Bytes key = Text(kPasswordKey);
  const Bytes opened = ChunkByChunk(ChunkDirection::Decrypt, Bytes(sealed.begin() + 45, sealed.end()),
                                    SealedFile::kChunkSize, key);
  EXPECT_TRUE(opened == plain);
  ExpectNoWorkFile();
}

TEST_F(SealdeskEngine, OverwriteQuestionsFollowTheAnswers) {
  constexpr unsigned kOverwrite = IDS_OVERWRITE_QUESTION, kAll = IDS_OVERWRITE_ALL_QUESTION,
                     kSkip = IDS_SKIP_ALL_QUESTION;
  const Bytes fresh = Text("fresh contents");
  const Bytes old = Text("old");
  const struct {
    const char* what;
    std::deque<bool> answers;
    std::vector<unsigned> questions;  // text ids in order
    bool firstOverwritten, secondOverwritten;
    CCipherFileEngine::OverwritePolicy policy;
  } cases[] = {
      {"Yes-Yes", {true, true}, {kOverwrite, kAll}, true, true, CCipherFileEngine::OverwriteAll},
      {"Yes-No", {true, false, true, false}, {kOverwrite, kAll, kOverwrite, kAll}, true, true, CCipherFileEngine::Ask},
      {"No-Yes", {false, true}, {kOverwrite, kSkip}, false, false, CCipherFileEngine::SkipAll},
      {"No-No", {false, false, false, false}, {kOverwrite, kSkip, kOverwrite, kSkip}, false, false,
       CCipherFileEngine::Ask},
      {"Yes-No then No-Yes", {true, false, false, true}, {kOverwrite, kAll, kOverwrite, kSkip}, true, false,
       CCipherFileEngine::SkipAll},
  };
  for (const bool sealing : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (sealing ? ", sealing" : ", copying"));
      user = CScriptedUser();
      user.answers = c.answers;
      for (const char* name : {"a.txt", "b.txt"}) {
        WriteAll(scratch.Src(name), fresh);
        WriteAll(scratch.Dst(name), old);
      }
      auto engine = sealing ? Engine(kEncrypt, kAllowEncrypt, CCipherFileEngine::Ask)
                            : Engine(kDecrypt, kAllowDecrypt, CCipherFileEngine::Ask);
      EXPECT_EQ(engine->ProcessFile(scratch.Src("a.txt"), scratch.Dst()), 1);
      EXPECT_EQ(engine->ProcessFile(scratch.Src("b.txt"), scratch.Dst()), 1);
      EXPECT_EQ(engine->GetOverwritePolicy(), c.policy);
      EXPECT_EQ(engine->GetStatus(), CCipherFileEngine::StatusNone);
      EXPECT_TRUE(user.answers.empty()) << "questions left unasked";
      ASSERT_EQ(user.events.size(), c.questions.size());
      for (std::size_t i = 0; i < c.questions.size(); ++i) {
        const auto& event = user.events[i];
        EXPECT_TRUE(event.question);
        EXPECT_EQ(event.textId, c.questions[i]);
        EXPECT_EQ(event.captionId, event.textId == kOverwrite ? IDS_OVERWRITE_CAPTION
                                   : event.textId == kAll     ? IDS_OVERWRITE_ALL_CAPTION
                                                              : IDS_SKIP_ALL_CAPTION);
        const std::string name = i < 2 ? "a.txt" : "b.txt";
        EXPECT_EQ(event.suffix, event.textId == kOverwrite ? scratch.Dst(name) : "");
      }
      for (const auto& [name, overwritten] : {std::pair{"a.txt", c.firstOverwritten}, std::pair{"b.txt", c.secondOverwritten}}) {
        const Bytes result = ReadAll(scratch.Dst(name));
        if (!overwritten)
          EXPECT_EQ(result, old) << name;
        else if (sealing)
          EXPECT_EQ(result.size(), fresh.size() + 45) << name;
        else
          EXPECT_EQ(result, fresh) << name;
      }
      ExpectNoWorkFile();
    }
  }
}

TEST_F(SealdeskEngine, PlacingFailuresGiveTheirStatuses) {
  WriteAll(scratch.Src("a.txt"), Text("contents"));
  {
    SCOPED_TRACE("copy onto itself");
    auto engine = Engine(kDecrypt, kAllowDecrypt, CCipherFileEngine::OverwriteAll);
    EXPECT_EQ(engine->ProcessFile(scratch.Src("a.txt"), scratch.Src()), 0);
    EXPECT_EQ(engine->GetStatus(), CCipherFileEngine::OverwriteFailed);
    EXPECT_EQ(ReadAll(scratch.Src("a.txt")), Text("contents"));
  }
  {
    SCOPED_TRACE("destination held open by another program, sealing");
    WriteAll(scratch.Dst("a.txt"), Text("keep"));
    HANDLE holder = CreateFileA(scratch.Dst("a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    auto engine = Engine(kEncrypt, kAllowEncrypt, CCipherFileEngine::OverwriteAll);
    EXPECT_EQ(engine->ProcessFile(scratch.Src("a.txt"), scratch.Dst()), 0);
    EXPECT_EQ(engine->GetStatus(), CCipherFileEngine::OverwriteFailed);
    CloseHandle(holder);
    EXPECT_EQ(ReadAll(scratch.Dst("a.txt")), Text("keep"));
    ExpectNoWorkFile();
    // The status stays after a later success.
    WriteAll(scratch.Src("b.txt"), Text("more"));
    EXPECT_EQ(engine->ProcessFile(scratch.Src("b.txt"), scratch.Dst()), 1);
    EXPECT_EQ(engine->GetStatus(), CCipherFileEngine::OverwriteFailed);
  }
  {
    SCOPED_TRACE("destination folder cannot be made");
    WriteAll(scratch.Root() + "blocker", Text("a file where a folder should go"));
    for (const int mode : {kEncrypt, kDecrypt}) {
      auto engine = Engine(mode, mode | CCipherFileEngine::AllKinds, CCipherFileEngine::Ask);
      EXPECT_EQ(engine->ProcessFile(scratch.Src("a.txt"), scratch.Root() + "blocker\\sub\\"), 0);
      EXPECT_EQ(engine->GetStatus(), CCipherFileEngine::CopyFailed);
      ExpectNoWorkFile();
    }
  }
}

TEST_F(SealdeskEngine, KeyFilesDecideWhoOpensWhat) {
  // Two installations with identical key files open each other's files.
  const Bytes plain = Text("shared between two desks");
  for (const char* installation : {"desk1\\", "desk2\\"}) {
    CreateDirectoryA((scratch.Root() + installation).c_str(), nullptr);
    for (const char* name : {kEncryptedKeyFileName, kPrivateKeyFileName})
      WriteAll(scratch.Root() + installation + name, ReadAll(KeyFixture("main") + name));
  }
  WriteAll(scratch.Src("note.txt"), plain);
  CCipherFileEngine desk1(&user, kSealdeskEngineTexts, kEncrypt, kAllowEncrypt, CCipherFileEngine::Ask);
  ASSERT_EQ(desk1.LoadCompanyKeyMaterialFrom(scratch.Root() + "desk1\\"), 1);
  ASSERT_EQ(desk1.ProcessFile(scratch.Src("note.txt"), scratch.Root() + "desk1\\"), 1);
  CCipherFileEngine desk2(&user, kSealdeskEngineTexts, kDecrypt, kAllowDecrypt, CCipherFileEngine::Ask);
  ASSERT_EQ(desk2.LoadCompanyKeyMaterialFrom(scratch.Root() + "desk2\\"), 1);
  ASSERT_EQ(desk2.ProcessFile(scratch.Root() + "desk1\\note.txt", scratch.Dst()), 1);
  EXPECT_EQ(ReadAll(scratch.Dst("note.txt")), plain);
  DeleteFileA(scratch.Dst("note.txt").c_str());

  // Changed key files: the earlier sealed file fails with WrongKey, unwritten.
  for (const char* name : {kEncryptedKeyFileName, kPrivateKeyFileName})
    WriteAll(scratch.Root() + "desk2\\" + name, ReadAll(KeyFixture("other") + name));
  CCipherFileEngine changed(&user, kSealdeskEngineTexts, kDecrypt, kAllowDecrypt, CCipherFileEngine::Ask);
  ASSERT_EQ(changed.LoadCompanyKeyMaterialFrom(scratch.Root() + "desk2\\"), 1);
  EXPECT_EQ(changed.ProcessFile(scratch.Root() + "desk1\\note.txt", scratch.Dst()), 0);
  EXPECT_EQ(changed.GetStatus(), CCipherFileEngine::WrongKey);
  EXPECT_FALSE(FileExists(scratch.Dst("note.txt")));
  ExpectNoWorkFile();
}

TEST_F(SealdeskEngine, UnusableKeyMaterialIsKeyFailedBeforeAnythingIsWritten) {
  WriteAll(scratch.Src("a.txt"), Text("contents"));
  {
    SCOPED_TRACE("one key file missing");
    CreateDirectoryA((scratch.Root() + "half").c_str(), nullptr);
    WriteAll(scratch.Root() + "half\\" + kPrivateKeyFileName, ReadAll(KeyFixture("main") + kPrivateKeyFileName));
    EXPECT_FALSE(KeyFilesPresentIn(scratch.Root() + "half\\"));
    CCipherFileEngine engine(&user, kSealdeskEngineTexts, kEncrypt, kAllowEncrypt, CCipherFileEngine::Ask);
    EXPECT_EQ(engine.LoadCompanyKeyMaterialFrom(scratch.Root() + "half\\"), 0);
    EXPECT_EQ(engine.GetStatus(), CCipherFileEngine::KeyFailed);
  }
  {
    SCOPED_TRACE("a private key the library refuses");
    auto engine = Engine(kEncrypt, kAllowEncrypt, CCipherFileEngine::Ask, "broken");
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine->ProcessFile(scratch.Src("a.txt"), scratch.Dst()), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Error Code=", 0), 0u) << printed;
    EXPECT_EQ(engine->GetStatus(), CCipherFileEngine::KeyFailed);
    EXPECT_FALSE(FileExists(scratch.Dst("a.txt")));
    ExpectNoWorkFile();
  }
  {
    SCOPED_TRACE("material never loaded");
    CCipherFileEngine engine(&user, kSealdeskEngineTexts, kEncrypt, kAllowEncrypt, CCipherFileEngine::Ask);
    testing::internal::CaptureStdout();
    EXPECT_EQ(engine.ProcessFile(scratch.Src("a.txt"), scratch.Dst()), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.GetStatus(), CCipherFileEngine::KeyFailed);
    ExpectNoWorkFile();
  }
  {
    SCOPED_TRACE("the embedded zero bytes reach the key reader");
    auto engine = Engine(kEncrypt, kAllowEncrypt, CCipherFileEngine::Ask, "zero");
    const Bytes file = ReadAll(KeyFixture("zero") + kPrivateKeyFileName);
    EXPECT_EQ(Bytes(engine->CompanyPrivateKey().begin(), engine->CompanyPrivateKey().end()), file);
    EXPECT_EQ(file.back(), 0);
  }
}

TEST_F(SealdeskEngine, WorkFileIsThisProcesssAlone) {
  const std::string work = scratch.WorkFolder() + "filecode.tmp" + std::to_string(GetCurrentProcessId());
  EXPECT_EQ(CCipherFileEngine::WorkFilePath(), work);
  // Someone else holding a file of that name keeps it: the engine fails
  // cleanly instead of writing into it.
  WriteAll(scratch.Src("a.txt"), Text("contents"));
  WriteAll(work, Text("theirs"));
  HANDLE holder = CreateFileA(work.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  auto engine = Engine(kEncrypt, kAllowEncrypt, CCipherFileEngine::OverwriteAll);
  EXPECT_EQ(engine->ProcessFile(scratch.Src("a.txt"), scratch.Dst()), 0);
  EXPECT_EQ(engine->GetStatus(), CCipherFileEngine::OpenFailed);
  CloseHandle(holder);
  EXPECT_EQ(ReadAll(work), Text("theirs"));
  EXPECT_FALSE(FileExists(scratch.Dst("a.txt")));
  DeleteFileA(work.c_str());
}

TEST_F(SealdeskEngine, ReportStatusShowsEachStatusMessage) {
  const struct {
    int status;
    unsigned textId;
  } cases[] = {
      {CCipherFileEngine::KindNotAllowed, IDS_KIND_NOT_ALLOWED},
      {CCipherFileEngine::OpenFailed, IDS_OPEN_FAILED},
      {CCipherFileEngine::WriteFailed, IDS_WRITE_FAILED},
      {CCipherFileEngine::KeyFailed, IDS_KEY_FAILED},
      {CCipherFileEngine::WrongKey, IDS_WRONG_KEY},
      {CCipherFileEngine::CopyFailed, IDS_COPY_FAILED},
      {CCipherFileEngine::OverwriteFailed, IDS_OVERWRITE_FAILED},
      {CCipherFileEngine::StatusNone, IDS_UNKNOWN_ERROR},
      {8, IDS_UNKNOWN_ERROR},
      {-1, IDS_UNKNOWN_ERROR},
  };
  CCipherFileEngine engine(&user, kSealdeskEngineTexts, kEncrypt, kAllowEncrypt, CCipherFileEngine::Ask);
  for (const auto& c : cases) {
    user.events.clear();
    engine.ReportStatus(c.status);
    ASSERT_EQ(user.events.size(), 1u);
    EXPECT_FALSE(user.events[0].question);
    EXPECT_EQ(user.events[0].textId, c.textId) << c.status;
    EXPECT_EQ(user.events[0].captionId, static_cast<unsigned>(IDS_CAPTION));
  }
}

// The engine holds no ids of its own: every text it shows comes from the
// table its program gave it, each from its own field.
TEST_F(SealdeskEngine, ShowsOnlyTheTextsOfTheTableItWasGiven) {
  const EngineTexts texts = {.kindNotAllowed = 1001,
                             .openFailed = 1002,
                             .writeFailed = 1003,
                             .keyFailed = 1004,
                             .wrongKey = 1005,
                             .copyFailed = 1006,
                             .overwriteFailed = 1007,
                             .unknownStatus = 1008,
                             .productCaption = 1009,
                             .overwriteQuestion = 1010,
                             .overwriteCaption = 1011,
                             .overwriteAllQuestion = 1012,
                             .overwriteAllCaption = 1013,
                             .skipAllQuestion = 1014,
                             .skipAllCaption = 1015};
  CCipherFileEngine engine(&user, texts, kDecrypt, kAllowDecrypt, CCipherFileEngine::Ask);
  for (int status = CCipherFileEngine::StatusNone; status <= CCipherFileEngine::OverwriteFailed + 1; ++status)
    engine.ReportStatus(status);
  WriteAll(scratch.Src("a.txt"), Text("fresh"));
  WriteAll(scratch.Dst("a.txt"), Text("old"));
  user.answers = {true, false, false, true};  // overwrite this one only; then skip all
  EXPECT_EQ(engine.ProcessFile(scratch.Src("a.txt"), scratch.Dst()), 1);
  EXPECT_EQ(engine.ProcessFile(scratch.Src("a.txt"), scratch.Dst()), 1);

  const std::vector<std::pair<unsigned, unsigned>> expected = {
      {1008, 1009}, {1001, 1009}, {1002, 1009}, {1003, 1009}, {1004, 1009}, {1005, 1009}, {1006, 1009},
      {1007, 1009}, {1008, 1009}, {1010, 1011}, {1012, 1013}, {1010, 1011}, {1014, 1015}};
  ASSERT_EQ(user.events.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(user.events[i].textId, expected[i].first) << i;
    EXPECT_EQ(user.events[i].captionId, expected[i].second) << i;
  }
  EXPECT_EQ(engine.GetOverwritePolicy(), CCipherFileEngine::SkipAll);
}

TEST_F(SealdeskEngine, PasswordCheckAndRandomBytes) {
  CCipherFileEngine engine(&user, kSealdeskEngineTexts, kEncrypt, kAllowEncrypt, CCipherFileEngine::OverwriteAll);
  using namespace known_answer;
  char check[33] = {};
  EXPECT_EQ(engine.ComputePasswordCheck(check, 32, kSalt, sizeof kSalt, kPassword), 1);
  EXPECT_STREQ(check, kPasswordCheck);
  std::vector<unsigned char> a, b;
  ASSERT_EQ(engine.GenerateRandomBytes(a, 16), 1);
  ASSERT_EQ(engine.GenerateRandomBytes(b, 16), 1);
  EXPECT_EQ(a.size(), 16u);
  EXPECT_NE(a, b);
  EXPECT_EQ(engine.GetStatus(), CCipherFileEngine::StatusNone);
}

}  // namespace
