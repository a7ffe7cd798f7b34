// CSelfDecryptMaker under Windows (Wine): what a made file holds, what the job
// tells its user, and that every failed or cancelled end leaves nothing behind.
#include "SelfDecryptMaker.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CabinetReader.h"
#include "PayloadFile.h"
#include "StopAfter.h"
#include "TempFolder.h"

namespace {

// Records what the job tells its user.
class CRecordingUser final : public IJobUser {
 public:
  void* OwnerWindow() const override { return nullptr; }
  bool AskYesNo(unsigned, unsigned, const char*) override {
    ++questions;
    return false;
  }
  void ShowMessage(unsigned, unsigned, const char*, JobMessageIcon) override { ++messages; }
  void SetStepText(unsigned textId) override { steps.push_back(textId); }
  void EnableCancel(bool enable) override { cancelStates.push_back(enable); }
  void StepProgress() override { ++progress; }

  int questions = 0, messages = 0;
  unsigned progress = 0;
  std::vector<unsigned> steps;
  std::vector<bool> cancelStates;
};

const unsigned char kSalt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const SfxStepTexts kTexts{135, 136};

class SelfDecryptMakerTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(m_temp.Path("src").c_str(), nullptr);
    CreateDirectoryA(m_temp.Path("src\\sub").c_str(), nullptr);
    CreateDirectoryA(m_temp.Path("work").c_str(), nullptr);
    WriteAll(m_temp.Path("src\\a.txt"), {'a', 'l', 'p', 'h', 'a'});
    WriteAll(m_temp.Path("src\\sub\\b.bin"), std::vector<unsigned char>(100000, 0x5A));
    WriteAll(m_temp.Path("src\\empty"), {});
    // Any program will do as the stub: the container goes after it.
    WriteAll(m_temp.Path("stub.exe"), {'M', 'Z', 0, 1, 2, 3});
    m_sources = {{m_temp.Path("src\\a.txt"), "a.txt"},
                 {m_temp.Path("src\\sub\\b.bin"), "sub\\b.bin"},
                 {m_temp.Path("src\\empty"), "empty"}};
    m_cabinet = m_temp.Path("work\\report.CAB");
    m_output = m_temp.Path("report.EXE");
    m_stub = {m_temp.Path("stub.exe"), false};
  }

  // Nothing of the run is left: no cabinet (either spelling), no output.
  void ExpectNothingLeft() {
    EXPECT_FALSE(FileExists(m_cabinet));
    EXPECT_FALSE(FileExists(m_temp.Path("work\\report.cab")));
    EXPECT_FALSE(FileExists(m_output));
  }

  TempFolder m_temp;
  std::vector<SfxSource> m_sources;
  std::string m_cabinet, m_output;
  SfxUnsealer m_stub;
  CRecordingUser m_user;
};

TEST_F(SelfDecryptMakerTest, MakesTheStubWithTheSealedCabinetInItsContainer) {
  CNeverCancelled never;
  CSelfDecryptMaker maker(m_user, never, kTexts);
  ASSERT_EQ(maker.Make(m_sources, m_cabinet, "pw", m_stub, m_output, kSalt), CSelfDecryptMaker::Result::Done);

  const std::vector<unsigned char> made = ReadAll(m_output);
  ASSERT_GT(made.size(), 6u);
  EXPECT_EQ(std::vector<unsigned char>(made.begin(), made.begin() + 6), ReadAll(m_temp.Path("stub.exe")));
  CPayloadFile container(m_output.c_str());
  ASSERT_TRUE(container.HasPayload());
  std::uint32_t count = 0;
  unsigned char salt[16] = {};
  char check[33] = {};
  const std::string body = m_temp.Path("work\\body");
  ASSERT_EQ(container.ExtractPayload(body.c_str(), &count, nullptr, 0, salt, sizeof salt, check, 32),
            CPayloadFile::kExtractOk);
  EXPECT_EQ(count, 3u);
  EXPECT_STREQ(container.Name(), "report.CAB");
  EXPECT_EQ(std::vector<unsigned char>(salt, salt + 16), std::vector<unsigned char>(kSalt, kSalt + 16));
  EXPECT_EQ(std::string(check).size(), 32u);
  const std::vector<unsigned char> sealed = ReadAll(body);
  EXPECT_EQ(std::string(sealed.begin(), sealed.begin() + 13), "$be7847d6f53$");  // a sealed file, not the cabinet
  DeleteFileA(body.c_str());

  EXPECT_FALSE(FileExists(m_cabinet));
  EXPECT_EQ(m_user.progress, CSelfDecryptMaker::ProgressSteps(3));
  EXPECT_EQ(m_user.steps, (std::vector<unsigned>{135, 136}));
  EXPECT_EQ(m_user.cancelStates, (std::vector<bool>{true, false}));  // cancellable only while packing
  EXPECT_EQ(m_user.questions + m_user.messages, 0);
}

TEST_F(SelfDecryptMakerTest, PackedCabinetHoldsTheStoredNamesInOrder) {
  CNeverCancelled never;
  CSelfDecryptMaker maker(m_user, never);
  ASSERT_EQ(maker.PackCabinet(m_sources, m_cabinet), CSelfDecryptMaker::Result::Done);
  CCabinetReader reader(PlatformCabinetSystem());
  ASSERT_EQ(reader.Open(m_cabinet.c_str()), CabinetStatus::Ok);
  std::vector<std::string> names;
  for (const CabinetEntry& entry : reader.Files()) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub\\b.bin", "empty"}));
}

// A cancel at every safe point in turn: before a file, between the blocks of
// one, after the last. Each leaves nothing; past the last one the run is done.
TEST_F(SelfDecryptMakerTest, CancelWhilePackingLeavesNothing) {
  int allowed = 0;
  for (;; ++allowed) {
    SCOPED_TRACE(allowed);
    ASSERT_LT(allowed, 100);
    CStopAfter cancel(allowed);
    CSelfDecryptMaker maker(m_user, cancel);
    const CSelfDecryptMaker::Result result = maker.Make(m_sources, m_cabinet, "pw", m_stub, m_output, kSalt);
    if (result == CSelfDecryptMaker::Result::Done) break;
    EXPECT_EQ(result, CSelfDecryptMaker::Result::Cancelled);
    ExpectNothingLeft();
  }
  // More than one safe point per file: the 100,000-byte file is held between its blocks too.
  EXPECT_GT(allowed, static_cast<int>(m_sources.size()) + 4);
  EXPECT_TRUE(FileExists(m_output));
}

TEST_F(SelfDecryptMakerTest, FailuresNameTheirCauseAndLeaveNothing) {
  CNeverCancelled never;
  {
    SCOPED_TRACE("a source that vanished");
    std::vector<SfxSource> sources = m_sources;
    sources[1].path = m_temp.Path("src\\gone.bin");
    CSelfDecryptMaker maker(m_user, never);
    EXPECT_EQ(maker.Make(sources, m_cabinet, "pw", m_stub, m_output, kSalt), CSelfDecryptMaker::Result::SourceFailed);
    EXPECT_EQ(maker.FailedPath(), sources[1].path);
    ExpectNothingLeft();
  }
  {
    SCOPED_TRACE("a source locked against reading");
    const HANDLE locked = CreateFileA(m_sources[0].path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    CSelfDecryptMaker maker(m_user, never);
    EXPECT_EQ(maker.Make(m_sources, m_cabinet, "pw", m_stub, m_output, kSalt),
              CSelfDecryptMaker::Result::SourceFailed);
    CloseHandle(locked);
    EXPECT_EQ(maker.FailedPath(), m_sources[0].path);
    ExpectNothingLeft();
  }
  {
    SCOPED_TRACE("no Unsealer program");
    CSelfDecryptMaker maker(m_user, never);
    EXPECT_EQ(maker.Make(m_sources, m_cabinet, "pw", {m_temp.Path("missing.exe"), false}, m_output, kSalt),
              CSelfDecryptMaker::Result::UnsealerFailed);
    ExpectNothingLeft();
  }
  {
    SCOPED_TRACE("a program file without a container to take the Unsealer from");
    CSelfDecryptMaker maker(m_user, never);
    EXPECT_EQ(maker.Make(m_sources, m_cabinet, "pw", {m_temp.Path("stub.exe"), true}, m_output, kSalt),
              CSelfDecryptMaker::Result::UnsealerFailed);
    ExpectNothingLeft();
  }
}

}  // namespace
