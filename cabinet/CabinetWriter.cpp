#include "CabinetWriter.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BlockPipeline.h"
#include "CabinetFormat.h"
#include "FileNameRules.h"
#include "MultibytePath.h"
#include "PathBuffer.h"

namespace {

constexpr std::size_t kMaxFolderOrFileName = 255;  // room in the compressor's cabinet parameters
constexpr std::size_t kMaxEntries = 0xFFFF;
constexpr std::size_t kBlocksInFlight = 64;
constexpr std::size_t kTemporaryNameSize = 260;

}  // namespace

struct CabinetWriter {
  struct Entry {
    std::string name;
    std::uint32_t size = 0;
    CabinetFileInfo info;
    std::size_t folder = 0;       // set for empty files when the cabinet is written
    std::uint32_t offset = 0;
    bool empty = true;
  };
  struct Folder {
    std::uint64_t spoolOffset = 0;
    std::uint32_t blocks = 0;
    std::uint32_t written = 0;
  };

  CabinetWriter(CCabinetSystem& s, unsigned threads, int level) : system(s), pipeline(threads, level) {}
  ~CabinetWriter() {
    if (spool) system.Close(spool);
    if (!spoolPath.empty()) system.Remove(spoolPath.c_str());
  }

  // Writes finished blocks to the scratch file until at most `keep` are queued.
  bool Drain(std::size_t keep) {
    std::vector<std::uint8_t> block;
    while (pipeline.Queued() > keep) {
      const bool ok = pipeline.TakeOldest(block);
      Folder& folder = folders[blockFolders.front()];
      blockFolders.erase(blockFolders.begin());
      if (!ok) return false;
      if (folder.written++ == 0) folder.spoolOffset = spoolSize;
      if (!system.Write(spool, block.data(), block.size())) return false;
      spoolSize += block.size();
    }
    return true;
  }

  CCabinetSystem& system;
  std::string cabinetPath;
  std::string spoolPath;
  CabinetFileHandle* spool = nullptr;
  std::uint64_t spoolSize = 0;
  std::vector<Entry> entries;
  std::vector<Folder> folders;
  std::vector<std::size_t> blockFolders;  // folder of each queued block, oldest first
  CBlockPipeline pipeline;
};

bool CreateCabinetWith(const CabinetWriterOptions& options, const char* path, CabinetWriter** context) {
  if (!context) return false;
  *context = nullptr;
  // Folder part: up to the last separator that starts a character.
  const char* backslash = FindLastSeparator(path, '\\');
  const char* slash = std::strrchr(path, '/');
  const char* separator = backslash && (!slash || backslash > slash) ? backslash : slash;
  const std::string folder = separator ? std::string(path, separator + 1) : std::string();
  std::string base = separator ? std::string(separator + 1) : std::string(path);
  // The extension, from the last full stop of the last component, is dropped.
  if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  const std::string fileName = base + ".cab";
  if (folder.size() > kMaxFolderOrFileName || fileName.size() > kMaxFolderOrFileName) return false;
  // "com1.cab" would open the port and wait on it for ever.
  if (IsDeviceName(fileName)) return false;

  CCabinetSystem& system = options.system ? *options.system : PlatformCabinetSystem();
  // One compressor more than processors: the adding thread spends much of its
  // time waiting for the file system (under Wine, on its server), and the
  // spare compressor keeps the processors busy meanwhile.
  unsigned threads = options.threads ? options.threads : std::thread::hardware_concurrency() + 1;
  auto writer = std::make_unique<CabinetWriter>(system, threads, options.level);
  writer->cabinetPath = folder + fileName;
  char temporary[kTemporaryNameSize];
  if (!system.TemporaryName(temporary, sizeof temporary)) return false;
  writer->spool = system.Open(temporary, CabinetOpenMode::Create);
  if (!writer->spool) return false;
  writer->spoolPath = temporary;
  *context = writer.release();
  return true;
}

bool CreateCabinet(const char* path, CabinetWriter** context) {
  return CreateCabinetWith(CabinetWriterOptions{}, path, context);
}

namespace {

bool AddFileTo(const char* sourcePath, const char* storedName, CabinetWriter& writer, ICancelControl* cancel) {
  const std::size_t nameLength = std::strlen(storedName);
  const std::size_t sourceLength = std::strlen(sourcePath);
  if (nameLength == 0 || nameLength > cab::kMaxNameLength) return false;
  if (sourceLength == 0 || sourceLength > kMaxPathLength) return false;
  if (writer.entries.size() >= kMaxEntries) return false;

  CabinetWriter::Entry entry;
  entry.name = storedName;
  CCabinetFile source(writer.system, writer.system.OpenSource(sourcePath, entry.info));
  if (!source.IsOpen()) return false;
  entry.info.attributes &= cab::kAttributeMask;

  // A folder is opened with the file's first block: an empty file has none.
  const std::size_t folderIndex = writer.folders.size();
  entry.folder = folderIndex;
  std::uint64_t size = 0;
  CBlockPipeline::Buffer previous;
  for (;;) {
    if (cancel && !cancel->SafePoint()) return false;
    auto input = std::make_shared<std::vector<std::uint8_t>>(cab::kMaxBlockOutput);
    const std::int64_t got = writer.system.Read(source.Get(), input->data(), input->size());
    if (got < 0) return false;
    if (got == 0) break;
    input->resize(static_cast<std::size_t>(got));
    if (size == 0) writer.folders.emplace_back();
    size += static_cast<std::uint64_t>(got);
    if (size > cab::kMaxFolderOutput) return false;
    writer.pipeline.Submit(input, previous);
    writer.blockFolders.push_back(folderIndex);
    ++writer.folders[folderIndex].blocks;
    previous = std::move(input);
    if (!writer.Drain(kBlocksInFlight)) return false;
  }
  entry.size = static_cast<std::uint32_t>(size);
  entry.empty = size == 0;
  writer.entries.push_back(std::move(entry));
  return true;
}

bool WriteCabinet(CabinetWriter& writer) {
  if (!writer.Drain(0)) return false;
  // An empty file has no data to put in a folder of its own (and a folder
  // without data blocks upsets some readers): it joins the folder of the next
  // file with data at its start, or else the previous one at its end.
  if (writer.folders.empty() && !writer.entries.empty()) writer.folders.emplace_back();
  for (std::size_t i = 0; i < writer.entries.size(); ++i) {
    auto& e = writer.entries[i];
    if (!e.empty) continue;
    std::size_t j = i;
    while (j < writer.entries.size() && writer.entries[j].empty) ++j;
    if (j < writer.entries.size()) {
      e.folder = writer.entries[j].folder;
      e.offset = 0;
    } else {
      std::size_t k = i;
      while (k > 0 && writer.entries[k - 1].empty) --k;
      e.folder = k > 0 ? writer.entries[k - 1].folder : 0;
      e.offset = k > 0 ? writer.entries[k - 1].size : 0;
    }
  }

  std::size_t filesSize = 0;
  for (const auto& e : writer.entries) filesSize += cab::kFileSize + e.name.size() + 1;
  const std::uint64_t dataStart = cab::kHeaderSize + cab::kFolderSize * writer.folders.size() + filesSize;
  const std::uint64_t total = dataStart + writer.spoolSize;
  if (total > cab::kMaxCabinetSize) return false;  // a set of several cabinets is not written

  std::vector<std::uint8_t> head(dataStart, 0);
  std::uint8_t* p = head.data();
  std::memcpy(p + cab::cfheader::kSignature, cab::kSignature, 4);
  cab::PutU32(p + cab::cfheader::kCbCabinet, static_cast<std::uint32_t>(total));
  cab::PutU32(p + cab::cfheader::kCoffFiles,
              static_cast<std::uint32_t>(cab::kHeaderSize + cab::kFolderSize * writer.folders.size()));
  cab::PutU16(p + cab::cfheader::kVersion, cab::kVersion);
  cab::PutU16(p + cab::cfheader::kCFolders, static_cast<std::uint16_t>(writer.folders.size()));
  cab::PutU16(p + cab::cfheader::kCFiles, static_cast<std::uint16_t>(writer.entries.size()));
  cab::PutU16(p + cab::cfheader::kFlags, 0);  // no reserve, no neighbours in a set
  cab::PutU16(p + cab::cfheader::kSetId, cab::kSetId);
  cab::PutU16(p + cab::cfheader::kICabinet, 0);  // first cabinet of the set
  p += cab::kHeaderSize;
  for (const auto& folder : writer.folders) {
    cab::PutU32(p + cab::cffolder::kCoffCabStart, static_cast<std::uint32_t>(dataStart + folder.spoolOffset));
    cab::PutU16(p + cab::cffolder::kCCFData, static_cast<std::uint16_t>(folder.blocks));
    cab::PutU16(p + cab::cffolder::kTypeCompress, cab::kCompressionMszip);
    p += cab::kFolderSize;
  }
  for (const auto& e : writer.entries) {
    cab::PutU32(p + cab::cffile::kCbFile, e.size);
    cab::PutU32(p + cab::cffile::kUoffFolderStart, e.offset);
    cab::PutU16(p + cab::cffile::kIFolder, static_cast<std::uint16_t>(e.folder));
    cab::PutU16(p + cab::cffile::kDate, e.info.dosDate);
    cab::PutU16(p + cab::cffile::kTime, e.info.dosTime);
    cab::PutU16(p + cab::cffile::kAttribs, e.info.attributes);
    std::memcpy(p + cab::cffile::kSzName, e.name.c_str(), e.name.size() + 1);
    p += cab::kFileSize + e.name.size() + 1;
  }

  CCabinetSystem& system = writer.system;
  bool ok = system.Close(writer.spool);
  writer.spool = nullptr;
  CCabinetFile spool(system, ok ? system.Open(writer.spoolPath.c_str(), CabinetOpenMode::Read) : nullptr);
  CCabinetFile out(system, spool.IsOpen() ? system.Open(writer.cabinetPath.c_str(), CabinetOpenMode::Create) : nullptr);
  ok = out.IsOpen() && out.Write(head.data(), head.size());
  std::vector<std::uint8_t> buffer(1 << 20);
  for (std::uint64_t left = writer.spoolSize; ok && left > 0;) {
    const std::size_t n = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
    ok = spool.ReadExact(buffer.data(), n) && out.Write(buffer.data(), n);
    left -= n;
  }
  const bool wasOpen = out.IsOpen();
  ok = out.Close() && ok;
  if (!ok && wasOpen) system.Remove(writer.cabinetPath.c_str());
  return ok;
}

}  // namespace

bool AddFileAs(const char* sourcePath, const char* storedName, CabinetWriter* context, ICancelControl* cancel) {
  if (!context) return false;
  if (AddFileTo(sourcePath, storedName, *context, cancel)) return true;
  delete context;
  return false;
}

bool AddFile(const char* name, CabinetWriter* context) { return AddFileAs(name, name, context); }

bool FinishCabinet(CabinetWriter* context) {
  if (!context) return false;
  const bool ok = WriteCabinet(*context);
  delete context;
  return ok;
}

void AbandonCabinet(CabinetWriter* context) { delete context; }
