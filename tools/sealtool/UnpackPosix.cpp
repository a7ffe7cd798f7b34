// unpack on POSIX: what Unsealer does when its password is typed. The sealed
// cabinet is taken out of the container into a private work folder, the
// password is checked against the container's password check, the cabinet is
// decrypted there and its files are written below the output folder with
// UTF-8 names, their times and their read-only bit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CabinetReader.h"
#include "NameCodec.h"
#include "PasswordKey.h"
#include "PayloadFile.h"
#include "PosixFiles.h"
#include "SealedStream.h"
#include "SecureWipe.h"
#include "Terminal.h"
#include "ToolCommon.h"

namespace {

constexpr std::size_t kSaltLength = 16;
constexpr std::size_t kCheckLength = 32;

// Where Unsealer would unpack: the program's path without its extension.
std::string DefaultOutputFolder(const std::string& program) {
  const std::string name = BaseName(program);
  const std::size_t dot = name.rfind('.');
  if (dot == 0) return {};
  const std::string folder = program.substr(0, program.size() - name.size());
  return folder + (dot == std::string::npos ? name + ".unpacked" : name.substr(0, dot));
}

// A name that is no text, shown with its other bytes as \xNN.
std::string Escaped(const std::string& name) {
  std::string shown;
  for (const unsigned char c : name) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    shown += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  return shown;
}

struct PlannedFile {
  std::size_t index;
  std::string folder;  // the output folder, ending with a slash
  std::string name;    // converted and checked
  std::string Path() const { return folder + name; }
};

// True when a symbolic link already lies on the way to the file below the
// output folder (a folder that an earlier run left, or someone planted):
// writing through it could reach outside.
bool PassesThroughLink(const PlannedFile& file) {
  for (std::size_t end = file.name.find('/');; end = file.name.find('/', end + 1)) {
    struct stat st;
    const std::string path = file.folder + file.name.substr(0, end);
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
    if (end == std::string::npos) return false;
  }
}

// Every stored name converted and checked before anything is written.
bool PlanFiles(const CCabinetReader& reader, const std::string& outputFolder, std::vector<PlannedFile>& plan) {
  for (std::size_t i = 0; i < reader.Files().size(); ++i) {
    const CabinetEntry& entry = reader.Files()[i];
    std::string name;
    if (!StoredNameToUtf8(entry.name, name)) {
      PrintError("entry " + std::to_string(i + 1) + " (\"" + Escaped(entry.name) +
                 "\"): its name is no code page 932 text; nothing unpacked");
      return false;
    }
    if (!IsSafeCabinetName("", entry.name.c_str()) || !IsSafeRelativeUtf8Name(name)) {
      PrintError(name + ": the name leads outside the output folder; nothing unpacked");
      return false;
    }
    if (entry.folder >= reader.Folders().size()) {
      PrintError(name + ": its data continues in another cabinet; nothing unpacked");
      return false;
    }
    plan.push_back({i, outputFolder, name});
  }
  return true;
}

bool ExtractOne(CCabinetReader& reader, const PlannedFile& planned) {
  const std::string path = planned.Path();
  if (PassesThroughLink(planned)) {
    PrintError(path + ": a symbolic link lies on its way; not written");
    return false;
  }
  const std::string folder = path.substr(0, path.rfind('/'));
  if (!MakeFolders(folder)) {
    PrintSystemError(folder, errno);
    return false;
  }
  CCabinetSystem& system = PlatformCabinetSystem();
  system.PrepareReplace(path.c_str());
  CabinetFileHandle* handle = system.Open(path.c_str(), CabinetOpenMode::Create);
  if (!handle) {
    PrintSystemError(path, errno);
    return false;
  }
  const CabinetStatus status = reader.ExtractFile(planned.index, handle);
  const bool closed = system.Close(handle);
  if (status != CabinetStatus::Ok || !closed) {
    unlink(path.c_str());  // no partial file
    PrintError(path + ": " +
               (status == CabinetStatus::Ok ? std::string("cannot be written (check the free disk space)")
                                            : std::string("its data in the cabinet: ") + CabinetStatusText(status)));
    return false;
  }
  system.ApplyFileInfo(path.c_str(), reader.Files()[planned.index].info);
  return true;
}

int Unpack(const ToolOptions& options, const std::string& program, const std::string& password) {
  CWorkFolder work;
  if (!work.IsReady()) {
    PrintSystemError("the work folder", errno);
    return kExitFailed;
  }
  const std::string payload = work.Path() + "payload";
  CPayloadFile container(program.c_str());
  std::uint32_t fileCount = 0;
  unsigned char salt[kSaltLength] = {};
  char storedCheck[kCheckLength + 1] = {};
  if (!container.HasPayload() ||
      container.ExtractPayload(payload.c_str(), &fileCount, nullptr, 0, salt, sizeof salt, storedCheck,
                               kCheckLength) != CPayloadFile::kExtractOk) {
    PrintError(program + ": not a self-decrypting file, or its container is damaged");
    return kExitFailed;
  }
  char check[kCheckLength + 1] = {};
  if (!ComputePasswordCheck(check, kCheckLength, salt, sizeof salt, password.c_str()) ||
      std::strncmp(check, storedCheck, kCheckLength) != 0) {
    PrintError(program + ": wrong password");
    return kExitWrongPassword;
  }

  std::vector<unsigned char> key;
  DerivePasswordKey(salt, sizeof salt, password.c_str(), key);
  const std::string cabinet = work.Path() + "cabinet";
  ChunkLoopResult result = ChunkLoopResult::ReadFailed;
  {
    std::FILE* in = std::fopen(payload.c_str(), "rb");
    std::FILE* out = std::fopen(cabinet.c_str(), "wb");
    SealedFileHeader header;
    if (in && out && ReadSealedHeader(in, header)) result = WriteOpened(in, out, key);
    if (out && std::fclose(out) != 0 && result == ChunkLoopResult::Done) result = ChunkLoopResult::WriteFailed;
    if (in) std::fclose(in);
  }
  Z4UD::SecureWipe(key.data(), key.size());
  unlink(payload.c_str());
  if (result != ChunkLoopResult::Done) {
    PrintError(program + ": the sealed cabinet cannot be decrypted: " + ChunkLoopReason(result));
    return kExitFailed;
  }

  CCabinetReader reader(PlatformCabinetSystem());
  if (const CabinetStatus status = reader.Open(cabinet.c_str()); status != CabinetStatus::Ok) {
    PrintError(program + ": the packed cabinet is refused: " + CabinetStatusText(status));
    return kExitFailed;
  }
  const std::string outputFolder = WithSlash(options.to.empty() ? DefaultOutputFolder(program) : options.to);
  if (outputFolder.empty()) {
    PrintError(program + ": no output folder can be named after it; give --to DIR");
    return kExitUsage;
  }
  std::vector<PlannedFile> plan;
  if (!PlanFiles(reader, outputFolder, plan)) return kExitFailed;
  // Ranges, overlaps, names that differ only in case, room: as the Windows reader checks them.
  if (const CabinetStatus status = CheckCabinetEntries(PlatformCabinetSystem(), reader, outputFolder.c_str());
      status != CabinetStatus::Ok) {
    PrintError(program + ": the packed cabinet is refused: " + CabinetStatusText(status) + "; nothing unpacked");
    return kExitFailed;
  }
  // What this run creates, so that a failure part-way can take it back.
  std::vector<std::string> newFolders;
  for (const PlannedFile& file : plan) {
    for (std::size_t slash = file.Path().find('/', outputFolder.size() - 1); slash != std::string::npos;
         slash = file.Path().find('/', slash + 1)) {
      const std::string folder = file.Path().substr(0, slash);
      if (!Exists(folder) && std::find(newFolders.begin(), newFolders.end(), folder) == newFolders.end())
        newFolders.push_back(folder);
    }
  }
  if (Exists(outputFolder) && !options.overwrite) {
    PrintError(outputFolder + ": exists; nothing unpacked (give --overwrite to replace files in it)");
    return kExitNotOverwritten;
  }
  if (!MakeFolders(outputFolder)) {
    PrintSystemError(outputFolder, errno);
    return kExitFailed;
  }
  std::vector<std::string> newFiles;
  CProgress progress(options, plan.size());
  for (const PlannedFile& file : plan) {
    const bool existed = Exists(file.Path());
    if (!ExtractOne(reader, file)) {
      for (const std::string& made : newFiles) unlink(made.c_str());
      for (auto it = newFolders.rbegin(); it != newFolders.rend(); ++it) rmdir(it->c_str());
      return kExitFailed;
    }
    if (!existed) newFiles.push_back(file.Path());
    progress.Step(file.Path());
  }
  return kExitOk;
}

}  // namespace

int RunUnpack(const ToolOptions& options) {
  const std::string& program = options.files.front();
  struct stat st;
  if (stat(program.c_str(), &st) != 0) {
    PrintSystemError(program, errno);
    return kExitFailed;
  }
  if (!S_ISREG(st.st_mode)) {
    PrintError(program + ": not a self-decrypting file");
    return kExitFailed;
  }
  std::string password;
  if (!ObtainPassword(options, password)) return kExitUsage;
  const int result = Unpack(options, program, password);
  Z4UD::SecureWipe(password.data(), password.size());
  return result;
}
