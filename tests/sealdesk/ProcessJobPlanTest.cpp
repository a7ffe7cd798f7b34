#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ProcessJobPlan.h"
#include "resource.h"

namespace {

// A source side given by what each listing returns; the recursion itself is
// CDiskObject's and tested with it.
class FakeGatherFileSystem final : public IGatherFileSystem {
 public:
  std::set<std::string> files;
  std::map<std::string, std::vector<std::string>> foldersBelow;  // key: a folder that exists
  std::map<std::string, std::vector<std::string>> filesBelow;    // missing: the listing fails

  bool ReadAttributes(const std::string& path, bool& isFolder) override {
    isFolder = foldersBelow.count(path) != 0;
    return isFolder || files.count(path) != 0;
  }
  void ListFoldersRecursive(const std::string& folder, std::vector<std::string>& folders) override {
    const auto& below = foldersBelow.at(folder);
    folders.insert(folders.end(), below.begin(), below.end());
  }
  bool ListFilesRecursive(const std::string& folder, std::vector<std::string>& list) override {
    const auto found = filesBelow.find(folder);
    if (found == filesBelow.end()) {
      list.push_back("half a listing");  // must not reach the job
      return false;
    }
    list.insert(list.end(), found->second.begin(), found->second.end());
    return true;
  }
};

FakeGatherFileSystem SourceSide() {
  FakeGatherFileSystem fs;
  fs.files = {"C:\\src\\a.txt", "C:\\src\\b.txt", "C:\\src\\docs\\x.doc", "C:\\src\\docs\\sub\\y.doc"};
  fs.foldersBelow = {{"C:\\src\\docs", {"C:\\src\\docs\\empty\\", "C:\\src\\docs\\sub\\"}},
                     {"C:\\src\\hollow", {"C:\\src\\hollow\\inner\\"}},
                     {"C:\\src\\locked", {}}};
  fs.filesBelow = {{"C:\\src\\docs", {"C:\\src\\docs\\x.doc", "C:\\src\\docs\\sub\\y.doc"}},
                   {"C:\\src\\hollow", {}}};
  return fs;
}

struct GatherCase {
  const char* what;
  std::vector<std::string> names;
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

void PrintTo(const GatherCase& c, std::ostream* out) { *out << c.what; }

const GatherCase kGatherCases[] = {
    {"files in the list's order, not sorted", {"b.txt", "a.txt"}, {"C:\\src\\b.txt", "C:\\src\\a.txt"}, {}},
    {"a folder: itself, the folders below it, then all its files",
     {"a.txt", "docs"},
     {"C:\\src\\a.txt", "C:\\src\\docs\\x.doc", "C:\\src\\docs\\sub\\y.doc"},
     {"C:\\src\\docs", "C:\\src\\docs\\empty\\", "C:\\src\\docs\\sub\\"}},
    {"folders keep the selection's order", {"hollow", "docs"},
     {"C:\\src\\docs\\x.doc", "C:\\src\\docs\\sub\\y.doc"},
     {"C:\\src\\hollow", "C:\\src\\hollow\\inner\\", "C:\\src\\docs", "C:\\src\\docs\\empty\\", "C:\\src\\docs\\sub\\"}},
    {"a vanished name is passed over", {"gone.txt", "b.txt"}, {"C:\\src\\b.txt"}, {}},
    {"only empty folders: folders to mirror but no file", {"hollow"}, {},
     {"C:\\src\\hollow", "C:\\src\\hollow\\inner\\"}},
    {"a folder whose files cannot be listed adds none of them", {"locked", "a.txt"}, {"C:\\src\\a.txt"},
     {"C:\\src\\locked"}},
    {"nothing selected", {}, {}, {}},
};

class GatherTest : public testing::TestWithParam<GatherCase> {};

TEST_P(GatherTest, CollectsInProcessingOrder) {
  const GatherCase& c = GetParam();
  FakeGatherFileSystem fs = SourceSide();
  const GatheredItems items = GatherSelection("C:\\src\\", c.names, fs);
  EXPECT_EQ(items.files, c.files);
  EXPECT_EQ(items.folders, c.folders);
}

INSTANTIATE_TEST_SUITE_P(ProcessJobPlan, GatherTest, testing::ValuesIn(kGatherCases));

struct MirrorCase {
  const char* what;
  const char* path;
  const char* source;
  const char* destination;
  const char* expected;
};

void PrintTo(const MirrorCase& c, std::ostream* out) { *out << c.what; }

const MirrorCase kMirrorCases[] = {
    {"a file's folder is the destination", "C:\\src\\", "C:\\src\\", "D:\\out\\", "D:\\out\\"},
    {"a subfolder keeps its relative place", "C:\\src\\a\\b\\", "C:\\src\\", "D:\\out\\", "D:\\out\\a\\b\\"},
    {"a selected folder has no final backslash", "C:\\src\\docs", "C:\\src\\", "D:\\", "D:\\docs"},
    {"every occurrence is replaced", "C:\\s\\x\\C:\\s\\", "C:\\s\\", "D:\\", "D:\\x\\D:\\"},
    {"the replacement is never searched again", "C:\\s\\t\\", "C:\\s\\", "C:\\s\\C:\\s\\",
     "C:\\s\\C:\\s\\t\\"},
    {"case counts", "c:\\SRC\\a\\", "C:\\src\\", "D:\\", "c:\\SRC\\a\\"},
    {"the same folder on both sides", "Y:\\a\\", "Y:\\", "Y:\\", "Y:\\a\\"},
    {"a double-byte trail byte 0x5c is text like any other", "C:\\\x95\x5c\\a\\", "C:\\\x95\x5c\\", "D:\\",
     "D:\\a\\"},
    {"an empty source folder changes nothing", "a\\b\\", "", "D:\\", "a\\b\\"},
};

class MirrorTest : public testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorTest, ReplacesTheSourceFolder) {
  const MirrorCase& c = GetParam();
  EXPECT_EQ(MirroredPath(c.path, c.source, c.destination), c.expected);
}

INSTANTIATE_TEST_SUITE_P(ProcessJobPlan, MirrorTest, testing::ValuesIn(kMirrorCases));

struct ModeCase {
  SealMode mode;
  bool plaintextCopyAllowed;
  int engineMode;
  int allowedMask;
  unsigned nothingToProcess;
  unsigned cancelQuestion;
  unsigned extraSteps;
};

const ModeCase kModeCases[] = {
    {SealMode::Encrypt, false, 0x10000, 0x10007, IDS_NO_ENCRYPT_SOURCE, IDS_CANCEL_ENCRYPT_QUESTION, 0},
    // The plaintext right counts in the decrypt mode only.
    {SealMode::Encrypt, true, 0x10000, 0x10007, IDS_NO_ENCRYPT_SOURCE, IDS_CANCEL_ENCRYPT_QUESTION, 0},
    {SealMode::Decrypt, true, 0x20000, 0x20007, IDS_NO_DECRYPT_SOURCE, IDS_CANCEL_DECRYPT_QUESTION, 0},
    {SealMode::Decrypt, false, 0x20000, 0x20006, IDS_NO_DECRYPT_SOURCE, IDS_CANCEL_DECRYPT_QUESTION, 0},
    {SealMode::SelfDecrypt, false, 0x10000, 0x10007, IDS_NO_SELF_DECRYPT_SOURCE, IDS_CANCEL_ENCRYPT_QUESTION, 4},
    {SealMode::SelfDecrypt, true, 0x10000, 0x10007, IDS_NO_SELF_DECRYPT_SOURCE, IDS_CANCEL_ENCRYPT_QUESTION, 4},
};

TEST(ProcessJobPlan, SettingsAndMessagesOfEachMode) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " plaintext " << c.plaintextCopyAllowed);
    const ProcessEngineSettings settings = EngineSettingsFor(c.mode, c.plaintextCopyAllowed);
    EXPECT_EQ(settings.engineMode, c.engineMode);
    EXPECT_EQ(settings.allowedMask, c.allowedMask);
    EXPECT_EQ(NothingToProcessMessage(c.mode), c.nothingToProcess);
    EXPECT_EQ(CancelQuestion(c.mode), c.cancelQuestion);
    EXPECT_EQ(ProgressRange(0, c.mode), c.extraSteps);
    EXPECT_EQ(ProgressRange(5000, c.mode), 5000 + c.extraSteps);
  }
  EXPECT_EQ(CompletionMessage(SealMode::Encrypt), unsigned{IDS_ENCRYPTED});
  EXPECT_EQ(CompletionMessage(SealMode::Decrypt), unsigned{IDS_DECRYPTED});
}

}  // namespace
