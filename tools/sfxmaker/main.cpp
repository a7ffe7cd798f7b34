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
#include "CancelControl.h"
#include "ConsoleJobUser.h"
#include "DiskObject.h"
#include "FileNameRules.h"
#include "MultibytePath.h"
#include "PathBuffer.h"
#include "SelfDecryptMaker.h"
#include "WorkFilePath.h"

namespace {

constexpr char kUsage[] =
    "usage: sfxmaker OUT.EXE --unsealer EXE --password P (--folder DIR | --cab CAB) [--salt HEX32] [--verbose]\n"
    "Exit status: 0 done, 1 failed, 2 usage.\n";

int Fail(const std::string& why) {
  std::fprintf(stderr, "sfxmaker: %s\n", why.c_str());
  return 1;
}

int Usage(const std::string& complaint) {
  std::fprintf(stderr, "sfxmaker: %s\n%s", complaint.c_str(), kUsage);
  return 2;
}

std::string Option(int argc, char** argv, const char* name) {
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  return {};
}

bool ParseSalt(const std::string& hex, unsigned char salt[16]) {
  if (hex.size() != 32 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  for (int i = 0; i < 16; ++i) salt[i] = static_cast<unsigned char>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  return true;
}

// The absolute form of a path given on the command line; empty when too long.
std::string FullPath(const std::string& path) {
  char full[kPathBufferSize] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? std::string(full) : std::string();
}

// Every file below `folder` (absolute), stored relative to it, in listing order.
std::vector<SfxSource> FilesBelow(const std::string& folder) {
  CDiskObject disk;
  std::vector<std::string> files;
  disk.ListFilesRecursive(folder, files);
  std::string prefix = folder;
  if (prefix.back() != '\\') prefix += '\\';
  std::vector<SfxSource> sources;
  for (const std::string& file : files) sources.push_back({file, file.substr(prefix.size())});
  return sources;
}

const char* Why(CSelfDecryptMaker::Result result) {
  switch (result) {
    case CSelfDecryptMaker::Result::CabinetFailed: return "cannot write the cabinet";
    case CSelfDecryptMaker::Result::SourceFailed: return "cannot read";
    case CSelfDecryptMaker::Result::KeyFailed: return "no salt or password check";
    case CSelfDecryptMaker::Result::SealFailed: return "cannot seal the cabinet";
    case CSelfDecryptMaker::Result::UnsealerFailed: return "cannot write the program";
    case CSelfDecryptMaker::Result::AppendFailed: return "cannot append the container";
    default: return "failed";
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (argc < 2 || argv[1][0] == '-') return Usage("give the program to make first");
  const std::string output = FullPath(argv[1]);
  const std::string unsealer = FullPath(Option(argc, argv, "--unsealer"));
  const std::string password = Option(argc, argv, "--password");
  const std::string folder = Option(argc, argv, "--folder");
  const std::string cab = Option(argc, argv, "--cab");
  bool verbose = false;
  for (int i = 2; i < argc; ++i) verbose = verbose || std::strcmp(argv[i], "--verbose") == 0;
  if (output.empty() || unsealer.empty() || password.empty() || folder.empty() == cab.empty())
    return Usage("give --unsealer, --password and one of --folder and --cab");

  unsigned char fixedSalt[16] = {};
  const std::string saltHex = Option(argc, argv, "--salt");
  if (!saltHex.empty() && !ParseSalt(saltHex, fixedSalt)) return Usage("--salt takes 32 hexadecimal digits");
  const unsigned char* salt = saltHex.empty() ? nullptr : fixedSalt;

  // The cabinet is named after the output file: report.EXE carries report.CAB.
  const char* separator = FindLastSeparator(output.c_str(), '\\');
  std::string base = separator ? separator + 1 : output;
  if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  // "com1.exe" would write the program and its cabinet to the port.
  if (IsDeviceName(base)) return Fail("a device name cannot name a file: " + output);
  const std::string workFolder = FullPath(WorkFolder());
  if (workFolder.empty()) return Fail("no work folder");
  const std::string cabinetPath = workFolder + base + ".CAB";

  CConsoleJobUser user(CConsoleJobUser::Answers::AlwaysNo);
  CNeverCancelled noCancel;
  CSelfDecryptMaker maker(user, noCancel);
  const SfxUnsealer program{unsealer, false};
  CSelfDecryptMaker::Result result;
  unsigned count = 0;
  if (!folder.empty()) {
    const std::string fullFolder = FullPath(folder);
    if (fullFolder.empty()) return Fail("bad folder " + folder);
    const std::vector<SfxSource> sources = FilesBelow(fullFolder);
    count = static_cast<unsigned>(sources.size());
    result = maker.Make(sources, cabinetPath, password, program, output, salt);
    if (verbose && result == CSelfDecryptMaker::Result::Done)
      for (const SfxSource& source : sources) std::printf("%s\n", source.path.c_str());
  } else {
    CCabinetReader reader(PlatformCabinetSystem());
    if (reader.Open(cab.c_str()) != CabinetStatus::Ok) return Fail("not a readable cabinet: " + cab);
    count = static_cast<unsigned>(reader.Files().size());
    if (!CopyFileA(cab.c_str(), cabinetPath.c_str(), FALSE)) return Fail("cannot copy " + cab);
    result = maker.SealIntoProgram(cabinetPath, count, password, program, output, salt);
    DeleteFileA(cabinetPath.c_str());
  }
  if (result != CSelfDecryptMaker::Result::Done)
    return Fail(std::string(Why(result)) + " " + (maker.FailedPath().empty() ? output : maker.FailedPath()) +
                (maker.EngineStatus() ? " (status " + std::to_string(maker.EngineStatus()) + ")" : ""));
  std::printf("%s: %u files\n", argv[1], count);
  return 0;
}
