// sfxmaker: builds a self-decrypting file from the project's own pieces, for
// tests and the sample of the run command (until Sealdesk makes them):
//
//   sfxmaker OUT.EXE --unsealer UNSEALER.EXE --password P (--folder DIR | --cab CAB) [--salt HEX32]
//
// --folder packs every file below DIR (names relative to DIR) into a new
// cabinet; --cab takes an existing cabinet as it is. The cabinet is sealed with
// the password key in the work folder, and a copy of the bare Unsealer gets the
// container with salt, password check and file count.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CabinetReader.h"
#include "CabinetWriter.h"
#include "CipherFileEngine.h"
#include "DiskObject.h"
#include "MultibytePath.h"
#include "PayloadFile.h"
#include "WorkFilePath.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "sfxmaker: %s\n", why.c_str());
  return 1;
}

std::string Option(int argc, char** argv, const char* name) {
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  return {};
}

bool ParseSalt(const std::string& hex, unsigned char salt[16]) {
  if (hex.size() != 32) return false;
  for (int i = 0; i < 16; ++i) salt[i] = static_cast<unsigned char>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  return true;
}

// Every file below `folder`, relative to it, in listing order.
std::vector<std::string> FilesBelow(const std::string& folder) {
  CDiskObject disk;
  std::vector<std::string> files;
  disk.ListFilesRecursive(folder, files);
  std::string prefix = folder;
  if (prefix.back() != '\\') prefix += '\\';
  for (std::string& file : files) file = file.substr(prefix.size());
  return files;
}

bool PackFolder(const std::string& folder, const std::string& cabinetStem, unsigned& count) {
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof previous, previous);
  if (!SetCurrentDirectoryA(folder.c_str())) return false;
  const std::vector<std::string> files = FilesBelow(folder);
  CabinetWriter* writer = nullptr;
  bool ok = CreateCabinet(cabinetStem.c_str(), &writer);
  for (const std::string& file : files) ok = ok && AddFile(file.c_str(), writer);
  ok = ok && FinishCabinet(writer);
  SetCurrentDirectoryA(previous);
  count = static_cast<unsigned>(files.size());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: sfxmaker OUT.EXE --unsealer EXE --password P (--folder DIR | --cab CAB) [--salt HEX32]");
  const std::string output = argv[1];
  const std::string unsealer = Option(argc, argv, "--unsealer");
  const std::string password = Option(argc, argv, "--password");
  const std::string folder = Option(argc, argv, "--folder");
  const std::string cab = Option(argc, argv, "--cab");
  if (unsealer.empty() || password.empty() || folder.empty() == cab.empty()) return Fail("bad usage");

  // The cabinet is named after the output file: report.EXE carries report.CAB.
  const char* separator = FindLastSeparator(output.c_str(), '\\');
  std::string base = separator ? separator + 1 : output;
  if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  const std::string workFolder = WorkFolder();
  if (workFolder.empty()) return Fail("no work folder");
  const std::string cabinetPath = workFolder + base + ".CAB";

  unsigned count = 0;
  if (!folder.empty()) {
    // CreateCabinet names the cabinet after the given path's base name + ".cab".
    if (!PackFolder(folder, workFolder + base + ".CAB", count)) return Fail("cannot pack " + folder);
    MoveFileExA((workFolder + base + ".cab").c_str(), cabinetPath.c_str(), MOVEFILE_REPLACE_EXISTING);
  } else {
    CCabinetReader reader(PlatformCabinetSystem());
    if (reader.Open(cab.c_str()) != CabinetStatus::Ok) return Fail("not a readable cabinet: " + cab);
    count = static_cast<unsigned>(reader.Files().size());
    if (!CopyFileA(cab.c_str(), cabinetPath.c_str(), FALSE)) return Fail("cannot copy " + cab);
  }

  unsigned char salt[16] = {};
  CCipherFileEngine engine(nullptr, EngineTexts(), CCipherFileEngine::ModeEncrypt, CCipherFileEngine::AllowEncrypt,
                           CCipherFileEngine::OverwriteAll);
  if (const std::string hex = Option(argc, argv, "--salt"); !hex.empty()) {
    if (!ParseSalt(hex, salt)) return Fail("salt must be 32 hexadecimal digits");
  } else {
    std::vector<unsigned char> random;
    if (!engine.GenerateRandomBytes(random, 16)) return Fail("no random bytes");
    std::memcpy(salt, random.data(), 16);
  }
  char check[33] = {};
  if (!engine.ComputePasswordCheck(check, 32, salt, 16, password.c_str())) return Fail("no password check");
  engine.SetRunMode(SealMode::SelfDecrypt);
  if (!engine.ProcessFile(cabinetPath, workFolder, salt, 16, password.c_str())) {
    DeleteFileA(cabinetPath.c_str());
    return Fail("cannot seal the cabinet (status " + std::to_string(engine.GetStatus()) + ")");
  }

  const bool ok = CopyFileA(unsealer.c_str(), output.c_str(), FALSE) &&
                  CPayloadFile(output.c_str()).AppendPayload(cabinetPath.c_str(), count, nullptr, salt, 16, check);
  DeleteFileA(cabinetPath.c_str());
  if (!ok) return Fail("cannot write " + output);
  std::printf("%s: %u files\n", output.c_str(), count);
  return 0;
}
