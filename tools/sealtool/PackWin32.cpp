// pack on Windows: Sealdesk's self-decrypting maker over the files given (a
// folder's files by their path below it) and the Unsealer program of
// --unsealer or of the tool's own folder.
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "CancelControl.h"
#include "CompanyKeyMaterial.h"
#include "ConsoleJobUser.h"
#include "DiskObject.h"
#include "MultibytePath.h"
#include "PathBuffer.h"
#include "SecureWipe.h"
#include "SelfDecryptMaker.h"
#include "Terminal.h"
#include "ToolCommon.h"
#include "WorkFilePath.h"

namespace {

std::string FullPath(const std::string& path) {
  char full[kPathBufferSize] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // GetFullPathNameA returns 0 on failure, or the size it needs when the buffer is too small; both
  // give an empty string, which callers report as a path too long.
  return length > 0 && length < sizeof full ? std::string(full) : std::string();
}

// `folder` with a backslash at its end (a double-byte character's second byte
// can have the backslash's code and does not count).
std::string WithBackslash(const std::string& folder) {
  // A code page 932 name whose last character's second byte is 0x5C gets a backslash added after
  // it.
  const bool ends = !folder.empty() && folder.back() == '\\' && !IsMidCharacter(folder.c_str(), folder.size() - 1);
  return ends ? folder : folder + "\\";
}

// Files by their own name and a folder's files by their path below it; with
// a root (--from), the operands are names in it and every file is stored by
// its path below the root.
bool CollectSources(const std::vector<std::string>& operands, const std::string& root,
                    std::vector<SfxSource>& sources) {
  CDiskObject disk;
  for (const std::string& operand : operands) {
    // With a root, the root already ends in a backslash, so the operand is appended directly.
    const std::string full = FullPath(root.empty() ? operand : root + operand);
    if (full.empty()) {
      PrintError(operand + ": the path is too long");
      return false;
    }
    // The full path must be longer than the root and start with it, so an operand such as "..\x"
    // that resolves outside the root is refused.
    if (!root.empty() && (full.size() <= root.size() || full.compare(0, root.size(), root) != 0)) {
      PrintError(operand + ": not inside " + root);
      return false;
    }
    if (disk.IsExistingFolder(full)) {
      std::vector<std::string> files;
      disk.ListFilesRecursive(full, files);
      // This prefix is cut from each listed file: the folder's own path without a root, so names
      // are below it; the root with one.
      const std::string prefix = root.empty() ? WithBackslash(full) : root;
      for (const std::string& file : files) sources.push_back({file, file.substr(prefix.size())});
    } else if (std::FILE* file = std::fopen(full.c_str(), "rb")) {
      std::fclose(file);
      sources.push_back({full, root.empty() ? disk.NamePart(full) : full.substr(root.size())});
    } else {
      PrintSystemError(operand, errno);
      return false;
    }
  }
  if (sources.empty()) PrintError("nothing to pack");
  return !sources.empty();
}

// Maps each maker result to the reason printed after the failed path.
const char* Why(CSelfDecryptMaker::Result result) {
  switch (result) {
    case CSelfDecryptMaker::Result::CabinetFailed: return "the cabinet cannot be written (check the free disk space)";
    case CSelfDecryptMaker::Result::SourceFailed: return "cannot be read";
    case CSelfDecryptMaker::Result::KeyFailed: return "no random salt or password check";
    case CSelfDecryptMaker::Result::SealFailed: return "the cabinet cannot be sealed";
    case CSelfDecryptMaker::Result::UnsealerFailed: return "the Unsealer program cannot be copied here";
    case CSelfDecryptMaker::Result::AppendFailed: return "the container cannot be appended";
    default: return "failed";
  }
}

}  // namespace

int RunPack(const ToolOptions& options) {
  const std::string program = FullPath(options.files.front());
  const std::string unsealer =
      options.unsealer.empty() ? ProgramFolder() + "Unsealer.EXE" : FullPath(options.unsealer);
  const std::string workFolder = FullPath(WorkFolder());
  // A failed full path for either the program or the work folder is reported against the program's
  // name.
  if (program.empty() || workFolder.empty()) {
    PrintError(options.files.front() + ": the path is too long");
    return kExitFailed;
  }
  const std::string root = options.from.empty() ? std::string() : WithBackslash(FullPath(options.from));
  // WithBackslash of an empty full path gives "\" of size 1, so the size test also catches a
  // --from path that cannot be resolved.
  if (!options.from.empty() && (root.size() < 2 || !CDiskObject().IsExistingFolder(root))) {
    PrintError(options.from + ": no such folder");
    return kExitFailed;
  }
  std::vector<SfxSource> sources;
  if (!CollectSources({options.files.begin() + 1, options.files.end()}, root, sources)) return kExitFailed;
  CDiskObject disk;
  if (!disk.IsExistingFile(unsealer)) {
    PrintError(unsealer + ": no Unsealer program there; give it with --unsealer EXE");
    return kExitFailed;
  }
  if (disk.IsExistingFile(program) && !options.overwrite) {
    PrintError(program + ": exists; not replaced (give --overwrite)");
    return kExitNotOverwritten;
  }
  std::string password;
  if (!ObtainPassword(options, password)) return kExitUsage;

  // The cabinet is named after the program: report.EXE carries report.CAB.
  std::string base = disk.NamePart(program);
  // Only the last extension goes: "report.EXE" gives "report", and the cabinet is made in the work
  // folder.
  if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  CConsoleJobUser user(CConsoleJobUser::Answers::AlwaysNo);
  CNeverCancelled noCancel;
  // Runs with the AlwaysNo answers and a cancel control that never cancels, so nothing waits for
  // the console.
  CSelfDecryptMaker maker(user, noCancel);
  const CSelfDecryptMaker::Result result =
      maker.Make(sources, workFolder + base + ".CAB", password, SfxUnsealer{unsealer, false}, program,
                 options.salt.empty() ? nullptr : options.salt.data());
  // The password is wiped right after Make, before the result is looked at.
  Z4UD::SecureWipe(password.data(), password.size());
  if (result != CSelfDecryptMaker::Result::Done) {
    // The maker's failed path is named when it has one, otherwise the program.
    PrintError((maker.FailedPath().empty() ? program : maker.FailedPath()) + ": " + Why(result));
    return kExitFailed;
  }
  if (options.verbose)
    for (const SfxSource& source : sources) std::printf("%s\n", source.path.c_str());
  // The program is named as given on the command line, not by its full path.
  if (!options.quiet) std::printf("%s: %u files\n", options.files.front().c_str(), static_cast<unsigned>(sources.size()));
  return kExitOk;
}
