// Extraction of third-party cabinets (the shared test data) and of cabinets
// damaged on purpose, on real files and in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CabinetFormat.h"
#include "CabinetReader.h"
#include "CabinetTestSupport.h"
#include "MemoryCabinetSystem.h"
#include "Md5.h"
#include "StopAfter.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct ExpectedFile {
  std::string name;  // as stored, backslashes between folders
  std::size_t size;
  std::string md5;
};

struct CabinetCase {
  std::string file;
  bool ok;
  std::vector<ExpectedFile> files;
};

const std::string kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";

// The expectations of the test data README.
const std::vector<CabinetCase> kCases = {
    {"la-cab_1.cab", true,
     {{"dir1\\file1", 60, "9f348626c6a84b91537327656c98e113"},
      {"dir2\\file2", 78, "cc38402d8b50f75cdb7279e90ee33b39"},
      {"empty", 0, kEmptyMd5}}},
    {"la-cab_2.cab", true,
     {{"dir1\\file1", 60, "9f348626c6a84b91537327656c98e113"},
      {"dir2\\file2", 78, "cc38402d8b50f75cdb7279e90ee33b39"},
      {"empty", 0, kEmptyMd5},
      {"zero", 33000, "d7ea97d313b83e91efbb901cc558bea4"}}},
    {"la-cab_3.cab", true,
     {{"dir1\\file1", 60, "9f348626c6a84b91537327656c98e113"},
      {"dir2\\file2", 78, "cc38402d8b50f75cdb7279e90ee33b39"},
      {"empty", 0, kEmptyMd5},
      {"zero", 33000, "d7ea97d313b83e91efbb901cc558bea4"}}},
    {"la-cab_filename_cp932.cab", true,
     {{"\x95\x5c\x82\xbe\x82\xe6\\\x8a\xbf\x8e\x9a.txt", 5, "7a48b3323b0b04bd61a7c10fdcb10120"},
      {"\x95\x5c\x82\xbe\x82\xe6\\\x88\xea\x97\x97\x95\x5c.txt", 5, "8b1a9953c4611296a827abf8c47804d7"}}},
    {"la-cab_lzx_16bit.cab", true, {{"lzx16.bin", 16, "f22d032a73f5500e7a2b44127a1d0fb9"}}},
    {"la-cab_lzx_e8.cab", true, {{"e8.bin", 30, "a4c27ca1bc8bd5abdcba4ebeb3d18674"}}},
    {"mspack-mszip_lzx_qtm.cab", true,
     {{"lzx.txt", 187, "703474293b614e7110b3eb8ac2762b53"},
      {"mszip.txt", 57, "940cba86658fbceb582faecd2b5975d1"},
      {"qtm.txt", 59, "98fcfa4962a0f169a3c7fdbcb445cf17"}}},
    {"mspack-normal_255c_filename.cab", true,
     {{std::string(50 * 5, 'x'), 7, "e134ced312b3511d88943d57ccd70c83"}}},  // name filled in below
    {"mspack-normal_2files_1folder.cab", true,
     {{"hello.c", 77, "c2535936b8908b1f8a28b7724a2c2045"}, {"welcome.c", 74, "67c981a019c21f3f4bb8f92efe4d95a1"}}},
    {"mspack-normal_2files_2folders.cab", true,
     {{"lzx1.txt", 23, "67c5cd73e661fa667b8de3d8a5f6f3bf"},
      {"lzx2.txt", 28, "5182c12627058cf1afd4e6ce8f10d635"},
      {"mszip1.txt", 31, "59571918d5be925ad8aec9f5d7369cf5"},
      {"mszip2.txt", 36, "cb18e329a9effc70aa07a7061844b584"}}},
    {"la-cab_lzx_oob.cab", false, {}},
    {"mspack-bad_folderindex.cab", false, {}},
    {"mspack-bad_nofiles.cab", false, {}},
    {"mspack-bad_nofolders.cab", false, {}},
    {"mspack-bad_signature.cab", false, {}},
    {"mspack-cve-2010-2800-mszip-infinite-loop.cab", false, {}},
    {"mspack-cve-2014-9556-qtm-infinite-loop.cab", false, {}},
    {"mspack-cve-2015-4470-mszip-over-read.cab", false, {}},
    {"mspack-cve-2015-4471-lzx-under-read.cab", false, {}},
    {"mspack-lzx-main-tree-no-lengths.cab", false, {}},
    {"mspack-multi_basic_pt1.cab", false, {}},
    {"mspack-partial_nodata.cab", false, {}},
    {"mspack-partial_nofiles.cab", false, {}},
    {"mspack-partial_nofolder.cab", false, {}},
    {"mspack-partial_shortextheader.cab", false, {}},
    {"mspack-partial_shortfile1.cab", false, {}},
    {"mspack-partial_shortfile2.cab", false, {}},
    {"mspack-partial_shortfolder.cab", false, {}},
    {"mspack-partial_shortheader.cab", false, {}},
    {"mspack-partial_str_nofname.cab", false, {}},
};

std::string LongHelloName() {
  std::string name;
  for (int i = 0; i < 50; ++i) name += "Hello";
  return name + "!.txt";
}

// Every regular file below `root`, relative, with the host's separators.
std::vector<fs::path> ListFiles(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root));
  }
  std::sort(files.begin(), files.end());
  return files;
}

int CountCalls(void* context) {
  ++*static_cast<int*>(context);
  return 0;
}

}  // namespace

TEST(CabinetReader, TestDataCabinetsGiveExactlyTheListedFilesOrAreRefused) {
  for (CabinetCase c : kCases) {
    SCOPED_TRACE(c.file);
    TempFolder temp;
    const std::string out = temp.Path("out");
    if (c.file == "mspack-normal_255c_filename.cab") {
      c.files[0].name = LongHelloName();
      // Windows cannot make the file below a temporary folder; refused before writing there.
      c.ok = WithSeparator(out).size() + c.files[0].name.size() <= PlatformCabinetSystem().PathLimits().fileChars;
    }
    fs::create_directories(out);
    int calls = 0;
    const bool ok = ExtractCabinet(WithSeparator(out).c_str(), CabinetTestData(c.file).c_str(), CountCalls, &calls);
    EXPECT_EQ(ok, c.ok);
    // Nothing may appear beside the output folder.
    EXPECT_EQ(ListFiles(temp.Path("")).size(), ListFiles(out).size());
    if (!c.ok) continue;
    EXPECT_EQ(calls, static_cast<int>(c.files.size()));
    std::vector<fs::path> expectedNames;
    for (const ExpectedFile& f : c.files) {
      const std::string path = WithSeparator(out) + HostName(f.name);
      const std::vector<unsigned char> data = ReadAll(path);
      EXPECT_TRUE(FileExists(path)) << HostName(f.name);
      EXPECT_EQ(data.size(), f.size) << HostName(f.name);
      EXPECT_EQ(Md5Hex(data), f.md5) << HostName(f.name);
      expectedNames.push_back(NativePath(HostName(f.name)));
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(ListFiles(out), expectedNames);
  }
}

TEST(CabinetReader, SplitsCodePage932NamesOnlyAtRealBackslashes) {
  TempFolder temp;
  const std::string out = temp.Path("out");
  fs::create_directories(out);
  ASSERT_TRUE(ExtractCabinet(WithSeparator(out).c_str(), CabinetTestData("la-cab_filename_cp932.cab").c_str(),
                             nullptr, nullptr));
  // The stored names are one folder name of three double-byte characters (the
  // first with 0x5C as its second byte), a backslash and the file name, so:
  // one folder holding both files, nothing split inside a character.
  std::vector<fs::path> top;
  for (const auto& e : fs::directory_iterator(out)) top.push_back(e.path());
  ASSERT_EQ(top.size(), 1u);
  EXPECT_TRUE(fs::is_directory(top[0]));
  EXPECT_EQ(top[0].filename(), NativePath("\x95\x5c\x82\xbe\x82\xe6"));
  std::vector<fs::path> inside;
  for (const auto& e : fs::directory_iterator(top[0])) {
    EXPECT_TRUE(e.is_regular_file());
    inside.push_back(e.path().filename());
  }
  std::vector<fs::path> expected = {NativePath("\x88\xea\x97\x97\x95\x5c.txt"), NativePath("\x8a\xbf\x8e\x9a.txt")};
  std::sort(inside.begin(), inside.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(inside, expected);
}

// In-memory cabinets built by hand, to reach each refusal on purpose.
namespace {

using Bytes8 = std::vector<std::uint8_t>;

void Put16(Bytes8& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes8& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct HandFile {
  std::string name;
  std::string data;
  std::uint16_t folder = 0;
  std::int64_t claimedOffset = -1;  // where the entry says its bytes start (-1: where they are)
  std::int64_t claimedSize = -1;    // how many bytes the entry claims (-1: its data's)
};

// A stored (uncompressed) cabinet with one folder holding the files in order.
Bytes8 StoredCabinet(const std::vector<HandFile>& files, std::uint16_t version = cab::kVersion,
                     bool checksums = true) {
  std::string all;
  for (const auto& f : files) all += f.data;
  Bytes8 entries;
  std::uint32_t offset = 0;
  for (const auto& f : files) {
    Put32(entries, static_cast<std::uint32_t>(f.claimedSize >= 0 ? f.claimedSize : static_cast<std::int64_t>(f.data.size())));
    Put32(entries, f.claimedOffset >= 0 ? static_cast<std::uint32_t>(f.claimedOffset) : offset);
    Put16(entries, f.folder);
    Put16(entries, 0x5A21);  // 2025-01-01
    Put16(entries, 0x6000);  // 12:00:00
    Put16(entries, 0x21);
    entries.insert(entries.end(), f.name.begin(), f.name.end());
    entries.push_back(0);
    offset += static_cast<std::uint32_t>(f.data.size());
  }
  const std::uint32_t filesOffset = cab::kHeaderSize + cab::kFolderSize;
  const std::uint32_t dataOffset = filesOffset + static_cast<std::uint32_t>(entries.size());
  Bytes8 data;
  std::uint16_t blocks = 0;
  for (std::size_t at = 0; at < all.size() || blocks == 0; at += cab::kMaxBlockOutput) {
    const std::size_t n = std::min(all.size() - at, cab::kMaxBlockOutput);
    const auto* p = reinterpret_cast<const std::uint8_t*>(all.data() + at);
    Put32(data, checksums ? cab::DataBlockChecksum(p, static_cast<std::uint16_t>(n), static_cast<std::uint16_t>(n)) : 0);
    Put16(data, static_cast<std::uint16_t>(n));
    Put16(data, static_cast<std::uint16_t>(n));
    data.insert(data.end(), p, p + n);
    ++blocks;
    if (all.empty()) break;
  }
  Bytes8 cabinet;
  cabinet.insert(cabinet.end(), cab::kSignature, cab::kSignature + 4);
  Put32(cabinet, 0);
  Put32(cabinet, dataOffset + static_cast<std::uint32_t>(data.size()));
  Put32(cabinet, 0);
  Put32(cabinet, filesOffset);
  Put32(cabinet, 0);
  Put16(cabinet, version);
  Put16(cabinet, 1);
  Put16(cabinet, static_cast<std::uint16_t>(files.size()));
  Put16(cabinet, 0);
  Put16(cabinet, 1);
  Put16(cabinet, 0);
  Put32(cabinet, dataOffset);
  Put16(cabinet, blocks);
  Put16(cabinet, cab::kCompressionNone);
  cabinet.insert(cabinet.end(), entries.begin(), entries.end());
  cabinet.insert(cabinet.end(), data.begin(), data.end());
  return cabinet;
}

CabinetStatus ExtractInMemory(CMemoryCabinetSystem& system, const Bytes8& cabinet, CabinetFileCallback callback = nullptr,
                              void* context = nullptr) {
  system.Put("in\\x.cab", cabinet);
  return ExtractCabinetWith(system, "out\\", "in\\x.cab", callback, context);
}

int StopAtOnce(void*) { return -1; }
int StopAtSecond(void* context) { return ++*static_cast<int*>(context) == 2 ? -1 : 0; }

}  // namespace

TEST(CabinetReader, UnpacksNamesFoldersDatesAndMaskedAttributes) {
  CMemoryCabinetSystem system;
  ASSERT_EQ(ExtractInMemory(system, StoredCabinet({{"sub\\dir\\a.txt", "alpha"}, {"b.txt", "beta"}, {"z", ""}})),
            CabinetStatus::Ok);
  EXPECT_EQ(system.Get("out\\sub\\dir\\a.txt"), Bytes("alpha"));
  EXPECT_EQ(system.Get("out\\b.txt"), Bytes("beta"));
  EXPECT_TRUE(system.Get("out\\z").empty());
  EXPECT_TRUE(system.Folders().count("out\\sub"));
  EXPECT_TRUE(system.Folders().count("out\\sub\\dir"));
  EXPECT_EQ(system.Info("out\\b.txt").dosDate, 0x5A21);
  EXPECT_EQ(system.Info("out\\b.txt").dosTime, 0x6000);
  EXPECT_EQ(system.Info("out\\b.txt").attributes, 0x21);
}

TEST(CabinetReader, RefusesDamagedOrForeignCabinetsWithoutWritingAnything) {
  struct Case {
    const char* what;
    Bytes8 cabinet;
    CabinetStatus expected;
  };
  Bytes8 badSum = StoredCabinet({{"a", "payload"}});
  badSum.back() ^= 0x01;  // data changed, checksum kept
  Bytes8 badSignature = StoredCabinet({{"a", "x"}});
  badSignature[0] = 'N';
  Bytes8 movedFileTable = StoredCabinet({{"a", "x"}});
  movedFileTable[16] += 1;  // coffFiles no longer right after the folder table
  Bytes8 truncated = StoredCabinet({{"a", "hello world"}});
  truncated.resize(truncated.size() - 3);
  const std::vector<Case> cases = {
      {"version 1.2", StoredCabinet({{"a", "x"}}, 0x0102), CabinetStatus::NotCabinet},
      {"signature", badSignature, CabinetStatus::NotCabinet},
      {"short header", Bytes8(cab::kSignature, cab::kSignature + 4), CabinetStatus::NotCabinet},
      {"checksum", badSum, CabinetStatus::BadChecksum},
      {"truncated data", truncated, CabinetStatus::Corrupt},
      {"file table elsewhere", movedFileTable, CabinetStatus::Corrupt},
      {"parent folder", StoredCabinet({{"..\\evil", "x"}}), CabinetStatus::UnsafeName},
      {"parent folder inside", StoredCabinet({{"a\\..\\..\\evil", "x"}}), CabinetStatus::UnsafeName},
      {"slash parent", StoredCabinet({{"a/../../evil", "x"}}), CabinetStatus::UnsafeName},
      {"dots and spaces", StoredCabinet({{"a\\. .\\evil", "x"}}), CabinetStatus::UnsafeName},
      {"drive letter", StoredCabinet({{"C:\\evil", "x"}}), CabinetStatus::UnsafeName},
      {"leading backslash", StoredCabinet({{"\\evil", "x"}}), CabinetStatus::UnsafeName},
      {"path too long", StoredCabinet({{std::string(200, 'a') + "\\" + std::string(200, 'b') + "\\" + std::string(200, 'c'), "x"}}),
       CabinetStatus::Corrupt},  // longer than a stored name may be
      {"longest file path", StoredCabinet({{std::string(255, 'n'), "x"}}), CabinetStatus::Ok},
      {"folder path too long", StoredCabinet({{"a", "x"}, {std::string(250, 'm') + "\\" + std::string(4, 'q'), "y"}}),
       CabinetStatus::UnsafeName},
      {"device name", StoredCabinet({{"a.txt", "x"}, {"aux.txt", "y"}}), CabinetStatus::UnsafeName},
      {"device folder", StoredCabinet({{"COM1\\a.txt", "x"}}), CabinetStatus::UnsafeName},
      {"names differ in case", StoredCabinet({{"Readme.txt", "x"}, {"README.TXT", "y"}}), CabinetStatus::NameCollision},
      {"file named like a folder", StoredCabinet({{"docs", "x"}, {"DOCS\\a.txt", "y"}}), CabinetStatus::NameCollision},
      {"claims more than its folder", StoredCabinet({{"a", "0123456789", 0, -1, 2000000000}}), CabinetStatus::BadRange},
      {"overlapping entries", StoredCabinet({{"a", "0123456789"}, {"b", "", 0, 5, 5}}), CabinetStatus::BadRange},
      {"continued from previous", StoredCabinet({{"a", "x", cab::kFolderContinuedFromPrev}}),
       CabinetStatus::NeedsNextCabinet},
      {"continued to next", StoredCabinet({{"a", "x", cab::kFolderContinuedToNext}}), CabinetStatus::NeedsNextCabinet},
      {"folder index", StoredCabinet({{"a", "x", 3}}), CabinetStatus::Corrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMemoryCabinetSystem system;
    EXPECT_EQ(ExtractInMemory(system, c.cabinet), c.expected);
    // A refusal or a failure part-way leaves nothing but the cabinet.
    for (const std::string& path : system.Paths()) {
      if (c.expected == CabinetStatus::Ok) {
        EXPECT_TRUE(path == "in\\x.cab" || path.rfind("out\\", 0) == 0) << path;
      } else {
        EXPECT_EQ(path, "in\\x.cab");
      }
    }
    if (c.expected != CabinetStatus::Ok) {
      EXPECT_TRUE(system.Folders().empty());
    }
  }
}

TEST(CabinetReader, JoinedPathsAreHeldToTheSystemsLimits) {
  CMemoryCabinetSystem system;
  const std::string folder = std::string(300, 'o') + "\\";
  system.Put("x.cab", StoredCabinet({{std::string(250, 'n'), "x"}}));
  EXPECT_EQ(ExtractCabinetWith(system, folder.c_str(), "x.cab", nullptr, nullptr), CabinetStatus::UnsafeName);
  EXPECT_EQ(system.Paths().size(), 1u);

  struct Case {
    std::string folder;
    std::string name;
    bool safe;
  };
  const std::string hyou = "\x95\x5C";  // one character of two bytes
  std::string japanese;
  for (int i = 0; i < 200; ++i) japanese += hyou;
  const std::vector<Case> cases = {
      {std::string(3, 'o') + "\\", std::string(255, 'n'), true},    // 259 characters
      {std::string(4, 'o') + "\\", std::string(255, 'n'), false},   // 260
      {"o\\", std::string(245, 'd') + "\\f", true},                  // its folder: 247
      {"o\\", std::string(246, 'd') + "\\f", false},                 // 248
      {"o\\", japanese + "\\f", true},                                // 400 bytes, 202 characters
      {"o\\", japanese + japanese + "\\f", false},                    // 800 bytes: beyond the path buffer
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeCabinetName(c.folder.c_str(), c.name.c_str()), c.safe) << c.folder.size() << " + " << c.name.size();
  }
  // Beyond Windows' limits where the system allows more.
  EXPECT_TRUE(IsSafeCabinetName("o\\", (std::string(300, 'd') + "\\f").c_str(), CabinetPathLimits{4095, 4095}));
  // A trail byte with the backslash's code does not start a component.
  EXPECT_TRUE(IsSafeCabinetName("o\\", "\x95\\..txt"));
  EXPECT_TRUE(IsSafeCabinetName("o\\", "a..b\\c...d"));
}

TEST(CabinetReader, RefusesWhatWouldNotFitOnTheOutputVolume) {
  CMemoryCabinetSystem system;
  system.SetFreeSpace(9);
  EXPECT_EQ(ExtractInMemory(system, StoredCabinet({{"a", "01234"}, {"b", "56789"}})), CabinetStatus::NoSpace);
  EXPECT_EQ(system.Paths(), std::vector<std::string>{"in\\x.cab"});
  system.SetFreeSpace(10);
  EXPECT_EQ(ExtractInMemory(system, StoredCabinet({{"a", "01234"}, {"b", "56789"}})), CabinetStatus::Ok);
}

TEST(CabinetReader, CallbackRunsOncePerFileAndMinusOneStopsKeepingOnlyCompletedFiles) {
  CMemoryCabinetSystem system;
  EXPECT_EQ(ExtractInMemory(system, StoredCabinet({{"a", "first"}, {"b", "second"}}), StopAtOnce, nullptr),
            CabinetStatus::Stopped);
  EXPECT_EQ(system.Paths(), std::vector<std::string>{"in\\x.cab"});

  CMemoryCabinetSystem second;
  int secondCalls = 0;
  EXPECT_EQ(ExtractInMemory(second, StoredCabinet({{"a", "first"}, {"b", "second"}}), StopAtSecond, &secondCalls),
            CabinetStatus::Stopped);
  EXPECT_EQ(second.Paths(), (std::vector<std::string>{"in\\x.cab", "out\\a"}));
  EXPECT_EQ(second.Get("out\\a"), Bytes("first"));

  CMemoryCabinetSystem again;
  int calls = 0;
  EXPECT_EQ(ExtractInMemory(again, StoredCabinet({{"a", "1"}, {"b", "2"}, {"c", ""}}), CountCalls, &calls),
            CabinetStatus::Ok);
  EXPECT_EQ(calls, 3);
}

TEST(CabinetReader, WriteFailureEndsTheExtractionAndRemovesThePartialFile) {
  CMemoryCabinetSystem system;
  system.LimitWrites(3);
  EXPECT_EQ(ExtractInMemory(system, StoredCabinet({{"a", "too long"}})), CabinetStatus::WriteFailed);
  EXPECT_EQ(system.Paths(), std::vector<std::string>{"in\\x.cab"});  // no scratch file either
}

// The cancel control is asked before every data block written, so a large
// file can be stopped within itself; the partial file is then removed and the
// complete files before it stay.
TEST(CabinetReader, CancelControlIsAskedBetweenBlocksAndAStopRemovesThePartialFile) {
  // One folder of four stored blocks; "small" and the start of "big" share the first.
  const std::string big(3 * 32768 + 100, 'x');
  const Bytes8 cabinet = StoredCabinet({{"small", "done"}, {"big", big}});

  CMemoryCabinetSystem all;
  CStopAfter never(1000);
  all.Put("in\\x.cab", cabinet);
  ASSERT_EQ(ExtractCabinetWith(all, "out\\", "in\\x.cab", nullptr, nullptr, &never), CabinetStatus::Ok);
  EXPECT_EQ(never.Calls(), 4);
  EXPECT_EQ(all.Get("out\\big"), Bytes(big));

  for (int allowed : {1, 2, 3}) {
    SCOPED_TRACE(allowed);
    CMemoryCabinetSystem system;
    CStopAfter stop(allowed);
    system.Put("in\\x.cab", cabinet);
    EXPECT_EQ(ExtractCabinetWith(system, "out\\", "in\\x.cab", nullptr, nullptr, &stop), CabinetStatus::Stopped);
    EXPECT_EQ(system.Get("out\\small"), Bytes("done"));
    EXPECT_FALSE(system.Has("out\\big"));
  }
}

TEST(CabinetReader, FilesOutOfOrderInOneFolderAreDecodedAgain) {
  // The second entry points back to the start of the folder.
  std::string big(100000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 300);
  Bytes8 cabinet = StoredCabinet({{"a", big}, {"b", "tail"}});
  CMemoryCabinetSystem system;
  system.Put("c.cab", cabinet);
  CCabinetReader reader(system);
  ASSERT_EQ(reader.Open("c.cab"), CabinetStatus::Ok);
  for (std::size_t index : {1u, 0u, 1u}) {
    CabinetFileHandle* out = system.Open("o", CabinetOpenMode::Create);
    EXPECT_EQ(reader.ExtractFile(index, out), CabinetStatus::Ok);
    system.Close(out);
    EXPECT_EQ(system.Get("o"), Bytes(index == 0 ? big : "tail"));
  }
}

TEST(CabinetReader, RealFilesGetFoldersTimesAndAttributesAndReplaceReadOnlyHiddenFiles) {
  TempFolder temp;
  const std::string out = temp.Path("out");
  fs::create_directories(out);
  const std::string cabinet = temp.Path("x.cab");
  Bytes8 bytes = StoredCabinet({{"sub\\dir\\a.txt", "alpha"}, {"ro.txt", "new"}});
  // Second file: read-only and hidden.
  const std::size_t attr = std::search(bytes.begin(), bytes.end(), std::begin("ro.txt"), std::end("ro.txt") - 1) -
                           bytes.begin() - 2;
  bytes[attr] = 0x23;
  WriteAll(cabinet, {bytes.begin(), bytes.end()});
  WriteAll(WithSeparator(out) + "ro.txt", Bytes("old contents"));
  fs::permissions(WithSeparator(out) + "ro.txt", fs::perms::owner_write, fs::perm_options::remove);

  ASSERT_TRUE(ExtractCabinet(WithSeparator(out).c_str(), cabinet.c_str(), nullptr, nullptr));
  EXPECT_EQ(ReadAll(WithSeparator(out) + HostName("sub\\dir\\a.txt")), Bytes("alpha"));
  EXPECT_EQ(ReadAll(WithSeparator(out) + "ro.txt"), Bytes("new"));
  EXPECT_EQ(fs::status(WithSeparator(out) + "ro.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  // 2025-01-01 12:00:00 local time.
  std::tm local{};
  local.tm_year = 125;
  local.tm_mon = 0;
  local.tm_mday = 1;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  const auto written = fs::last_write_time(WithSeparator(out) + HostName("sub\\dir\\a.txt"));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(written).time_since_epoch());
  EXPECT_EQ(seconds.count(), static_cast<long long>(std::mktime(&local)));
  fs::permissions(WithSeparator(out) + "ro.txt", fs::perms::owner_write, fs::perm_options::add);
}

TEST(CabinetReader, AFailureTakesBackTheReadOnlyFilesItPlaced) {
  TempFolder temp;
  const std::string out = temp.Path("out");
  fs::create_directories(out);
  const std::string cabinet = temp.Path("x.cab");
  // Every entry of a stored test cabinet is read-only; the first fills the
  // first block, the second's block fails its checksum.
  Bytes8 bytes = StoredCabinet({{"ro.txt", std::string(cab::kMaxBlockOutput, 'r')}, {"b.txt", "payload"}});
  bytes.back() ^= 0x01;
  WriteAll(cabinet, {bytes.begin(), bytes.end()});

  EXPECT_FALSE(ExtractCabinet(WithSeparator(out).c_str(), cabinet.c_str(), nullptr, nullptr));
  EXPECT_TRUE(fs::is_empty(out));
}
