// Cabinet writing: round trips through our reader, the format details a reader
// relies on, refusals, and (natively) other programs reading what we write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "CabinetFormat.h"
#include "CabinetReader.h"
#include "CabinetTestSupport.h"
#include "CabinetWriter.h"
#include "MemoryCabinetSystem.h"
#include "StopAfter.h"
#include "TempFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

using Bytes8 = std::vector<std::uint8_t>;

Bytes8 RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes8 b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

Bytes8 TextLike(std::size_t n, unsigned seed) {
  static const char* words[] = {"cabinet ", "folder ", "block ", "deflate ", "window ", "\n", "0x5C ", "header "};
  std::mt19937 rng(seed);
  Bytes8 b;
  while (b.size() < n) {
    const char* w = words[rng() % 8];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  b.resize(n);
  return b;
}

struct SourceFile {
  std::string name;
  Bytes8 data;
  std::uint16_t attributes = 0x20;
};

// The sizes that matter: empty, one byte, around the 32 KB block edge, many
// blocks, incompressible (stored inside MSZIP).
std::vector<SourceFile> SampleFiles() {
  return {{"empty", {}, 0x20},
          {"one", {0x41}, 0x21},
          {"sub\\block-1", TextLike(32767, 1), 0x22},
          {"sub\\block", TextLike(32768, 2), 0x24},
          {"sub\\dir\\block+1", TextLike(32769, 3), 0x20},
          {"text", TextLike(300000, 4), 0x20},
          {"random", RandomBytes(70000, 5), 0x20}};
}

// Writes the files into a cabinet in memory and returns its bytes. With a
// `sourceFolder` the files lie below it and are added by full path under their
// names; without, they are added by name.
Bytes8 WriteInMemory(const std::vector<SourceFile>& files, unsigned threads, int level = 6,
                     const std::string& sourceFolder = {}) {
  CMemoryCabinetSystem system;
  for (const auto& f : files) system.Put(sourceFolder + f.name, f.data, CabinetFileInfo{0x5A21, 0x6000, f.attributes});
  CabinetWriterOptions options;
  options.system = &system;
  options.threads = threads;
  options.level = level;
  CabinetWriter* writer = nullptr;
  EXPECT_TRUE(CreateCabinetWith(options, "out\\set", &writer));
  for (const auto& f : files) {
    const bool added = sourceFolder.empty() ? AddFile(f.name.c_str(), writer)
                                            : AddFileAs((sourceFolder + f.name).c_str(), f.name.c_str(), writer);
    EXPECT_TRUE(added) << f.name;
  }
  EXPECT_TRUE(FinishCabinet(writer));
  EXPECT_TRUE(system.Has("out\\set.cab"));
  // The scratch file is gone.
  EXPECT_EQ(system.Paths().size(), files.size() + 1);
  return system.Has("out\\set.cab") ? system.Get("out\\set.cab") : Bytes8{};
}

}  // namespace

TEST(CabinetWriter, RoundTripKeepsBytesNamesDatesAndMaskedAttributes) {
  const auto files = SampleFiles();
  CMemoryCabinetSystem system;
  system.Put("set.cab", WriteInMemory(files, 2));
  ASSERT_EQ(ExtractCabinetWith(system, "x\\", "set.cab", nullptr, nullptr), CabinetStatus::Ok);
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(system.Get("x\\" + f.name), f.data);
    EXPECT_EQ(system.Info("x\\" + f.name).dosDate, 0x5A21);
    EXPECT_EQ(system.Info("x\\" + f.name).attributes, f.attributes & 0x27);
  }
}

TEST(CabinetWriter, LayoutIsOneMszipFolderPerFileWithSetIdAndChecksums) {
  const auto files = SampleFiles();
  const Bytes8 cabinet = WriteInMemory(files, 1);
  ASSERT_GE(cabinet.size(), cab::kHeaderSize);
  EXPECT_EQ(cab::GetU32(cabinet.data() + 8), cabinet.size());
  EXPECT_EQ(cab::GetU16(cabinet.data() + 24), cab::kVersion);
  EXPECT_EQ(cab::GetU16(cabinet.data() + 30), 0);  // flags
  EXPECT_EQ(cab::GetU16(cabinet.data() + 32), 12345);
  EXPECT_EQ(cab::GetU16(cabinet.data() + 34), 0);

  CMemoryCabinetSystem system;
  system.Put("c", cabinet);
  CCabinetReader reader(system);
  ASSERT_EQ(reader.Open("c"), CabinetStatus::Ok);
  // One folder per file with data; an empty file joins the next folder at its start.
  std::size_t withData = 0;
  for (const auto& f : files) withData += !f.data.empty();
  ASSERT_EQ(reader.Folders().size(), withData);
  ASSERT_EQ(reader.Files().size(), files.size());
  std::size_t expectedFolder = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].name);
    EXPECT_EQ(reader.Files()[i].name, files[i].name);
    EXPECT_EQ(reader.Files()[i].folder, expectedFolder);
    EXPECT_EQ(reader.Files()[i].folderOffset, 0u);
    if (files[i].data.empty()) continue;
    const CabinetFolder& folder = reader.Folders()[expectedFolder++];
    EXPECT_EQ(folder.compression, cab::kCompressionMszip);
    EXPECT_EQ(folder.blockCount, (files[i].data.size() + 32767) / 32768);
    // Every block: a checksum, at most 32 KB out, "CK" first.
    std::size_t at = folder.dataOffset;
    for (unsigned b = 0; b < folder.blockCount; ++b) {
      const std::uint16_t in = cab::GetU16(&cabinet[at + 4]), out = cab::GetU16(&cabinet[at + 6]);
      EXPECT_EQ(cab::GetU32(&cabinet[at]), cab::DataBlockChecksum(&cabinet[at + 8], in, out));
      EXPECT_LE(out, 32768);
      EXPECT_EQ(cabinet[at + 8], 'C');
      EXPECT_EQ(cabinet[at + 9], 'K');
      EXPECT_LE(in, out + 7u);  // never more than a stored block
      at += 8 + in;
    }
  }
}

TEST(CabinetWriter, EmptyFilesShareANeighbourFolderAndKeepTheirEntries) {
  const std::vector<std::vector<SourceFile>> layouts = {
      {{"e1", {}}, {"e2", {}}},
      {{"d", {1, 2}}, {"e", {}}},
      {{"e", {}}, {"d", {3}}, {"e2", {}}, {"e3", {}}},
  };
  for (const auto& files : layouts) {
    CMemoryCabinetSystem system;
    system.Put("c.cab", WriteInMemory(files, 1));
    ASSERT_EQ(ExtractCabinetWith(system, "o\\", "c.cab", nullptr, nullptr), CabinetStatus::Ok);
    for (const auto& f : files) EXPECT_EQ(system.Get("o\\" + f.name), f.data) << f.name;
  }
}

// Jobs add files by absolute path under a relative stored name: the cabinet is
// byte for byte the one made from the same files opened by that relative name.
TEST(CabinetWriter, AddFileAsStoresTheGivenNameWithTheSameBytesAsAddFile) {
  const auto files = SampleFiles();
  EXPECT_EQ(WriteInMemory(files, 2, 6, "C:\\source\\\x95\\\\"), WriteInMemory(files, 2));

  CMemoryCabinetSystem system;
  CabinetWriterOptions options;
  options.system = &system;
  const std::string longest = "C:\\" + std::string(516, 'p');  // 519 bytes
  system.Put(longest, {1});
  system.Put(longest + "q", {2});
  CabinetWriter* writer = nullptr;
  ASSERT_TRUE(CreateCabinetWith(options, "w", &writer));
  EXPECT_TRUE(AddFileAs(longest.c_str(), "p", writer));
  EXPECT_FALSE(AddFileAs((longest + "q").c_str(), "q", writer));  // releases the context
  ASSERT_TRUE(CreateCabinetWith(options, "w", &writer));
  EXPECT_FALSE(AddFileAs(longest.c_str(), std::string(256, 'n').c_str(), writer));
}

// The cancel control is asked before every block read; a stop within the file
// fails the add, which releases the context and its scratch file.
TEST(CabinetWriter, CancelControlStopsAnAddBetweenBlocks) {
  CMemoryCabinetSystem system;
  system.Put("src", TextLike(100000, 7));  // four blocks
  CabinetWriterOptions options;
  options.system = &system;
  CabinetWriter* writer = nullptr;
  CStopAfter never(1000);
  ASSERT_TRUE(CreateCabinetWith(options, "whole", &writer));
  ASSERT_TRUE(AddFileAs("src", "src", writer, &never));
  EXPECT_EQ(never.Calls(), 5);  // four blocks and the end of the file
  EXPECT_TRUE(FinishCabinet(writer));

  CMemoryCabinetSystem stopped;
  stopped.Put("src", TextLike(100000, 7));
  options.system = &stopped;
  CStopAfter stop(2);
  ASSERT_TRUE(CreateCabinetWith(options, "cut", &writer));
  EXPECT_FALSE(AddFileAs("src", "src", writer, &stop));
  EXPECT_EQ(stop.Calls(), 3);
  EXPECT_EQ(stopped.Paths(), std::vector<std::string>{"src"});
}

TEST(CabinetWriter, AbandonedCabinetLeavesNoFiles) {
  CMemoryCabinetSystem system;
  system.Put("src", TextLike(100000, 7));
  CabinetWriterOptions options;
  options.system = &system;
  CabinetWriter* writer = nullptr;
  ASSERT_TRUE(CreateCabinetWith(options, "out\\set", &writer));
  ASSERT_TRUE(AddFileAs("src", "src", writer));
  AbandonCabinet(writer);
  EXPECT_EQ(system.Paths(), std::vector<std::string>{"src"});  // no cabinet, no scratch file
}

TEST(CabinetWriter, BytesDoNotDependOnTheNumberOfThreads) {
  const auto files = SampleFiles();
  const Bytes8 one = WriteInMemory(files, 1);
  EXPECT_EQ(WriteInMemory(files, 2), one);
  EXPECT_EQ(WriteInMemory(files, 5), one);
}

TEST(CabinetWriter, EachBlockSeesThePreviousBlockAsDictionary) {
  // 16 KB of noise written eight times (four blocks): with the previous block
  // as dictionary only the first copy costs; a block compressed cold pays for
  // its first 16 KB again.
  const Bytes8 chunk = RandomBytes(16384, 9);
  Bytes8 repeated;
  for (int i = 0; i < 8; ++i) repeated.insert(repeated.end(), chunk.begin(), chunk.end());
  const Bytes8 cabinet = WriteInMemory({{"r", repeated, 0x20}}, 2);
  EXPECT_LT(cabinet.size(), chunk.size() + 4096);

  CMemoryCabinetSystem system;
  system.Put("c.cab", cabinet);
  ASSERT_EQ(ExtractCabinetWith(system, "o\\", "c.cab", nullptr, nullptr), CabinetStatus::Ok);
  EXPECT_EQ(system.Get("o\\r"), repeated);
}

TEST(CabinetWriter, RefusesOverlongOrDeviceNamesAndMissingSources) {
  CMemoryCabinetSystem system;
  CabinetWriterOptions options;
  options.system = &system;
  CabinetWriter* writer = nullptr;
  // Folder and cabinet file name: at most 255 bytes each.
  EXPECT_FALSE(CreateCabinetWith(options, (std::string(256, 'f') + "\\x").c_str(), &writer));
  EXPECT_FALSE(CreateCabinetWith(options, std::string(252, 'n').c_str(), &writer));  // 252 + ".cab"
  EXPECT_TRUE(CreateCabinetWith(options, (std::string(254, 'f') + "\\" + std::string(251, 'n')).c_str(), &writer));
  EXPECT_TRUE(FinishCabinet(writer));
  // Named like a device, whatever the extension given.
  EXPECT_FALSE(CreateCabinetWith(options, "out\\com1.exe", &writer));
  EXPECT_FALSE(CreateCabinetWith(options, "AUX", &writer));

  struct Case {
    std::string name;
    bool ok;
  };
  const std::vector<Case> cases = {{std::string(255, 'a'), true}, {std::string(256, 'b'), false},
                                   {std::string(600, 'c'), false}, {"", false}, {"missing", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    system.Put(c.name, {1, 2, 3});
    if (c.name == "missing") system.Remove("missing");
    ASSERT_TRUE(CreateCabinetWith(options, "w", &writer));
    EXPECT_EQ(AddFile(c.name.c_str(), writer), c.ok);
    // A failed add released the context.
    if (c.ok) {
      EXPECT_TRUE(FinishCabinet(writer));
    }
  }
}

TEST(CabinetWriter, CabinetNameIsTheBaseNameWithCabInTheGivenFolder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"work\\TSV4TMP\\report", "work\\TSV4TMP\\report.cab"},
      {"work\\name.ext", "work\\name.cab"},
      {"plain", "plain.cab"},
      {"a.b\\c", "a.b\\c.cab"},
      {"\x95\\\\x", "\x95\\\\x.cab"}};
  for (const auto& [path, cabinet] : cases) {
    SCOPED_TRACE(path);
    CMemoryCabinetSystem system;
    system.Put("f", {7});
    CabinetWriterOptions options;
    options.system = &system;
    CabinetWriter* writer = nullptr;
    ASSERT_TRUE(CreateCabinetWith(options, path.c_str(), &writer));
    EXPECT_FALSE(system.Has(cabinet));  // written only when finished
    ASSERT_TRUE(AddFile("f", writer));
    ASSERT_TRUE(FinishCabinet(writer));
    EXPECT_TRUE(system.Has(cabinet));
  }
}

TEST(CabinetWriter, FailedFlushStillReleasesAndLeavesNoCabinet) {
  CMemoryCabinetSystem system;
  system.Put("f", TextLike(100000, 3));
  CabinetWriterOptions options;
  options.system = &system;
  CabinetWriter* writer = nullptr;
  ASSERT_TRUE(CreateCabinetWith(options, "c", &writer));
  ASSERT_TRUE(AddFile("f", writer));
  system.LimitWrites(0);
  EXPECT_FALSE(FinishCabinet(writer));
  EXPECT_FALSE(system.Has("c.cab"));
}

// Real files: metadata comes from the file system.
TEST(CabinetWriter, RealFilesKeepReadOnlyAndHiddenButNotOtherBits) {
  TempFolder temp;
  const fs::path src = temp.Path("src");
  fs::create_directories(src / "sub");
  WriteAll((src / "sub" / "ro.txt").string(), Bytes("read only"));
  WriteAll((src / "plain.txt").string(), Bytes("plain"));
  fs::permissions(src / "sub" / "ro.txt", fs::perms::owner_write, fs::perm_options::remove);
#ifdef _WIN32
  SetFileAttributesA((src / "sub" / "ro.txt").string().c_str(),
                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY);
#endif
  const fs::path old = fs::current_path();
  fs::current_path(src);
  CabinetWriter* writer = nullptr;
  const std::string cabinet = temp.Path("out");
  bool ok = CreateCabinet(cabinet.c_str(), &writer) && AddFile("sub\\ro.txt", writer) && AddFile("plain.txt", writer);
  ok = ok && FinishCabinet(writer);
  fs::current_path(old);
  ASSERT_TRUE(ok);

  CCabinetReader reader(PlatformCabinetSystem());
  ASSERT_EQ(reader.Open((cabinet + ".cab").c_str()), CabinetStatus::Ok);
  ASSERT_EQ(reader.Files().size(), 2u);
#ifdef _WIN32
  EXPECT_EQ(reader.Files()[0].info.attributes, 0x23);  // the temporary bit (0x100) is dropped
#else
  EXPECT_EQ(reader.Files()[0].info.attributes & 0x01, 0x01);
#endif
  EXPECT_EQ(reader.Files()[1].info.attributes & 0x01, 0);
  EXPECT_EQ(reader.Files()[0].info.attributes & ~0x27, 0);
  fs::permissions(src / "sub" / "ro.txt", fs::perms::owner_write, fs::perm_options::add);
#ifdef _WIN32
  SetFileAttributesA((src / "sub" / "ro.txt").string().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}
