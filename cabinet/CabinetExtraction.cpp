// Unpacking a whole cabinet into a folder. A cabinet comes from outside, so
// every entry is checked before the first folder or file is made: names,
// path lengths, the ranges the entries claim in their folders, names that
// only differ in case, and the room on the output volume. Each file is
// written under a scratch name beside its place and renamed into place when
// complete, so a final name never holds part of a file.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CabinetFormat.h"
#include "CabinetReader.h"
#include "FileNameRules.h"
#include "FolderDecoder.h"
#include "MultibytePath.h"
#include "PathBuffer.h"

namespace {

std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++count) {
    if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ++i;
  }
  return count;
}

// The folders above the file at `path`, from the top down, each without a
// final separator; only those below the first `skip` bytes.
std::vector<std::string> FoldersAbove(const std::string& path, std::size_t skip) {
  std::vector<std::string> folders;
  for (const char* p = FindNextSeparator(path.c_str(), '\\'); p; p = FindNextSeparator(p + 1, '\\')) {
    const std::size_t length = static_cast<std::size_t>(p - path.c_str());
    if (length > skip) folders.push_back(path.substr(0, length));
  }
  return folders;
}

std::string WithBackslashes(std::string name) {
  for (char* p = FindNextSeparator(&name[0], '/'); p; p = FindNextSeparator(p + 1, '/')) *p = '\\';
  return name;
}

// Every entry's folder is in this cabinet and decodable, and the bytes it
// claims lie inside its folder without overlapping another entry's.
CabinetStatus CheckRanges(CCabinetReader& reader) {
  std::map<std::uint16_t, std::vector<const CabinetEntry*>> byFolder;
  for (const CabinetEntry& file : reader.Files()) {
    if (file.folder >= cab::kFolderContinuedFromPrev) return CabinetStatus::NeedsNextCabinet;
    byFolder[file.folder].push_back(&file);
  }
  std::set<std::uint16_t> knownCompressions;
  for (auto& [index, files] : byFolder) {
    const std::uint16_t compression = reader.Folders()[index].compression;
    if (!knownCompressions.count(compression)) {
      if (!CreateFolderDecoder(compression)) return CabinetStatus::UnknownCompression;
      knownCompressions.insert(compression);
    }
    std::uint64_t total = 0;
    const CabinetStatus status = reader.FolderOutputSize(index, total);
    if (status != CabinetStatus::Ok) return status;
    std::sort(files.begin(), files.end(),
              [](const CabinetEntry* a, const CabinetEntry* b) { return a->folderOffset < b->folderOffset; });
    std::uint64_t end = 0;
    for (const CabinetEntry* file : files) {
      if (file->size == 0) continue;
      const std::uint64_t start = file->folderOffset;
      if (start < end || start + file->size > total) return CabinetStatus::BadRange;
      end = start + file->size;
    }
  }
  return CabinetStatus::Ok;
}

// No two entries name one file, and no entry names a file where another
// needs a folder, as the file system compares names.
CabinetStatus CheckNameCollisions(const std::vector<CabinetEntry>& files) {
  std::set<std::string> fileKeys;
  std::set<std::string> folderKeys;
  for (const CabinetEntry& file : files) {
    const std::string name = WithBackslashes(file.name);
    if (!fileKeys.insert(NameKey(name)).second) return CabinetStatus::NameCollision;
    for (const std::string& folder : FoldersAbove(name, 0)) folderKeys.insert(NameKey(folder));
  }
  for (const std::string& key : fileKeys) {
    if (folderKeys.count(key)) return CabinetStatus::NameCollision;
  }
  return CabinetStatus::Ok;
}

CabinetStatus CheckRoom(CCabinetSystem& system, const char* outputFolder, const std::vector<CabinetEntry>& files) {
  std::uint64_t needed = 0;
  for (const CabinetEntry& file : files) needed += file.size;
  std::uint64_t free = 0;
  if (system.FreeSpace(outputFolder, free) && needed > free) return CabinetStatus::NoSpace;
  return CabinetStatus::Ok;
}

// A name beside `target` that no file has, created empty.
CabinetFileHandle* CreateScratchBeside(CCabinetSystem& system, const std::string& target, std::string& scratch) {
  const char* separator = FindLastSeparator(target.c_str(), '\\');
  const std::string folder = separator ? target.substr(0, static_cast<std::size_t>(separator - target.c_str()) + 1)
                                       : std::string();
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    scratch = folder + "~tscab" + std::to_string(attempt) + ".tmp";
    if (CabinetFileHandle* handle = system.Open(scratch.c_str(), CabinetOpenMode::CreateNew)) return handle;
  }
  return nullptr;
}

// What one extraction made, so that a failure can take it back.
class CExtractionRecord {
 public:
  explicit CExtractionRecord(CCabinetSystem& system) : m_system(system) {}
  void AddFolder(const std::string& path) { m_folders.push_back(path); }
  void AddFile(const std::string& path) { m_files.push_back(path); }
  // Whether `folder` still has to be made: each is tried once per extraction
  // (one call per folder instead of one per file and folder above it).
  bool FirstTimeFor(const std::string& folder) { return m_tried.insert(folder).second; }
  void Undo() {
    for (const std::string& file : m_files) {
      m_system.PrepareReplace(file.c_str());  // a read-only file cannot be removed
      m_system.Remove(file.c_str());
    }
    for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it) m_system.RemoveFolder(it->c_str());
  }

 private:
  CCabinetSystem& m_system;
  std::vector<std::string> m_folders;
  std::vector<std::string> m_files;
  std::set<std::string> m_tried;
};

CabinetStatus ExtractEntry(CCabinetSystem& system, CCabinetReader& reader, std::size_t index,
                           const std::string& target, CExtractionRecord& record, CabinetFileCallback callback,
                           void* context, ICancelControl* cancel) {
  for (const std::string& folder : FoldersAbove(target, 0)) {
    if (record.FirstTimeFor(folder) && system.MakeFolder(folder.c_str())) record.AddFolder(folder);
  }
  std::string scratch;
  CCabinetFile out(system, CreateScratchBeside(system, target, scratch));
  if (!out.IsOpen()) return CabinetStatus::CreateFailed;
  CabinetStatus status = CabinetStatus::Ok;
  if (callback && callback(context) == -1) status = CabinetStatus::Stopped;
  if (status == CabinetStatus::Ok) status = reader.ExtractFile(index, out.Get(), cancel);
  CabinetFileInfo info = reader.Files()[index].info;
  info.attributes &= cab::kAttributeMask;
  const bool infoApplied = status == CabinetStatus::Ok && system.ApplyFileInfoOpen(out.Get(), info);
  if (!out.Close() && status == CabinetStatus::Ok) status = CabinetStatus::WriteFailed;
  const auto removeScratch = [&] {
    if (infoApplied) system.PrepareReplace(scratch.c_str());
    system.Remove(scratch.c_str());
  };
  if (status != CabinetStatus::Ok) {
    removeScratch();
    return status;
  }

  const bool existed = system.Exists(target.c_str());
  if (existed) system.PrepareReplace(target.c_str());
  if (!system.Rename(scratch.c_str(), target.c_str())) {
    removeScratch();
    return CabinetStatus::CreateFailed;
  }
  if (!existed) record.AddFile(target);
  if (!infoApplied) system.ApplyFileInfo(target.c_str(), info);
  return CabinetStatus::Ok;
}

}  // namespace

bool IsSafeCabinetName(const char* outputFolder, const char* name, CabinetPathLimits limits) {
  const std::string folder = outputFolder;
  const std::string path = folder + WithBackslashes(name);
  if (name[0] == '\0' || name[0] == '\\' || name[0] == '/' || HasDeviceComponent(name)) return false;
  // A longer path would fail half-way through the extraction.
  if (path.size() > kMaxPathLength || CharacterCount(path) > limits.fileChars) return false;
  const std::vector<std::string> folders = FoldersAbove(path, folder.size());
  if (!folders.empty() && CharacterCount(folders.back()) > limits.folderChars) return false;
  // Walk whole characters; a trail byte with the backslash's code separates nothing.
  std::size_t componentStart = 0;
  bool onlyDots = true;
  std::size_t dots = 0;
  for (std::size_t i = 0;; ++i) {
    const char c = name[i];
    if (c == '\0' || c == '\\' || c == '/') {
      if (i > componentStart && onlyDots && dots > 0) return false;  // ".", "..", "...", ". ." and the like
      if (c == '\0') return true;
      componentStart = i + 1;
      onlyDots = true;
      dots = 0;
      continue;
    }
    if (c == ':') return false;
    if (c == '.') {
      ++dots;
    } else if (c != ' ') {
      onlyDots = false;
    }
    if (IsLeadByte(static_cast<unsigned char>(c)) && name[i + 1] != '\0') {
      onlyDots = false;
      ++i;
    }
  }
}

CabinetStatus CheckCabinetEntries(CCabinetSystem& system, CCabinetReader& reader, const char* outputFolder) {
  for (const CabinetEntry& file : reader.Files()) {
    if (!IsSafeCabinetName(outputFolder, file.name.c_str(), system.PathLimits())) return CabinetStatus::UnsafeName;
  }
  CabinetStatus status = CheckNameCollisions(reader.Files());
  if (status == CabinetStatus::Ok) status = CheckRanges(reader);
  if (status == CabinetStatus::Ok) status = CheckRoom(system, outputFolder, reader.Files());
  return status;
}

CabinetStatus ExtractCabinetWith(CCabinetSystem& system, const char* outputFolder, const char* cabinetPath,
                                 CabinetFileCallback callback, void* context, ICancelControl* cancel) {
  if (std::strlen(outputFolder) > kMaxPathLength || std::strlen(cabinetPath) > kMaxPathLength) {
    return CabinetStatus::UnsafeName;
  }
  if (!IsCabinetFile(system, cabinetPath)) {
    CCabinetFile probe(system, system.Open(cabinetPath, CabinetOpenMode::Read));
    return probe.IsOpen() ? CabinetStatus::NotCabinet : CabinetStatus::OpenFailed;
  }
  CCabinetReader reader(system);
  CabinetStatus status = reader.Open(cabinetPath);
  if (status == CabinetStatus::Ok) status = CheckCabinetEntries(system, reader, outputFolder);
  if (status != CabinetStatus::Ok) return status;

  CExtractionRecord record(system);
  for (std::size_t i = 0; i < reader.Files().size(); ++i) {
    const std::string target = std::string(outputFolder) + WithBackslashes(reader.Files()[i].name);
    status = ExtractEntry(system, reader, i, target, record, callback, context, cancel);
    if (status == CabinetStatus::Stopped) return status;  // stopped by the user: what is done stays
    if (status != CabinetStatus::Ok) {
      record.Undo();
      return status;
    }
  }
  return CabinetStatus::Ok;
}

bool ExtractCabinet(const char* outputFolder, const char* cabinetPath, CabinetFileCallback callback, void* context,
                    ICancelControl* cancel) {
  return ExtractCabinetWith(PlatformCabinetSystem(), outputFolder, cabinetPath, callback, context, cancel) ==
         CabinetStatus::Ok;
}

const char* CabinetStatusText(CabinetStatus status) {
  switch (status) {
    case CabinetStatus::Ok: return "ok";
    case CabinetStatus::OpenFailed: return "cannot open the cabinet";
    case CabinetStatus::NotCabinet: return "not a version 1.3 cabinet";
    case CabinetStatus::Corrupt: return "damaged cabinet";
    case CabinetStatus::BadChecksum: return "data block checksum mismatch";
    case CabinetStatus::NeedsNextCabinet: return "data continues in another cabinet";
    case CabinetStatus::UnknownCompression: return "unknown compression";
    case CabinetStatus::UnsafeName: return "a name would leave the output folder, names a device or is too long";
    case CabinetStatus::NameCollision: return "two entries name the same file (names differ only in case)";
    case CabinetStatus::BadRange: return "an entry claims bytes its folder does not hold, or another entry's bytes";
    case CabinetStatus::NoSpace: return "not enough free disk space for the unpacked files";
    case CabinetStatus::CreateFailed: return "cannot create an output file";
    case CabinetStatus::WriteFailed: return "write failed";
    case CabinetStatus::Stopped: return "stopped";
  }
  return "failed";
}
