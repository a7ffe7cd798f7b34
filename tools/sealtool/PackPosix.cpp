// pack on POSIX: the files given (a folder's files relative to it) packed into
// a cabinet with code page 932 names, the cabinet sealed with the password key
// and appended to a copy of the Unsealer program, as Sealdesk's
// self-decrypting files are made.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "CabinetReader.h"
#include "CabinetWriter.h"
#include "NameCodec.h"
#include "PasswordKey.h"
#include "PayloadFile.h"
#include "PosixFiles.h"
#include "SealedStream.h"
#include "SecureWipe.h"
#include "Terminal.h"
#include "ToolCommon.h"
#include "X931RNG.h"
#include "Z4UDException.h"

namespace {

// Pack copies exactly this many bytes from a given --salt.
constexpr std::size_t kSaltLength = 16;
// The check buffer in Pack is one byte longer for its NUL.
constexpr std::size_t kCheckLength = 32;

struct PackSource {
  std::string path;        // as given, or below a given folder
  std::string storedName;  // code page 932, backslashes
};

// Converts the native name to its stored form, then tests it with IsSafeCabinetName under an empty
// folder. Either failure prints the reason and returns false, which ends collection before
// anything is packed.
bool AddSource(const std::string& path, const std::string& name, std::vector<PackSource>& sources) {
  std::string stored;
  if (!Utf8ToStoredName(name, stored)) {
    PrintError(path + ": the name '" + name + "' cannot be written in code page 932; nothing packed");
    return false;
  }
  if (!IsSafeCabinetName("", stored.c_str())) {
    PrintError(path + ": the name '" + name + "' cannot be stored; nothing packed");
    return false;
  }
  sources.push_back({path, stored});
  return true;
}

// Whether `name` stays inside the folder it is a name in: relative, without a ".." component.
bool StaysInside(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  // Wrapping the name in slashes bounds every component: "a/../b" becomes "/a/../b/" and "..",
  // alone, becomes "/../", both caught, while "a..b" passes.
  const std::string padded = "/" + name + "/";
  return padded.find("/../") == std::string::npos;
}

// Files by their own name, a folder's files by their path below it; with a
// root (--from), the operands are names in it and every file is stored by its
// path below the root.
bool CollectSources(const std::vector<std::string>& operands, const std::string& root,
                    std::vector<PackSource>& sources) {
  for (const std::string& operand : operands) {
    // With a root, each operand is checked before it is joined to the root.
    if (!root.empty() && !StaysInside(operand)) {
      PrintError(operand + ": not a name inside " + root);
      return false;
    }
    const std::string path = root.empty() ? operand : WithSlash(root) + operand;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      PrintSystemError(path, errno);
      return false;
    }
    if (!S_ISDIR(st.st_mode)) {
      // Without a root a file is stored by its base name ("dir/x.txt" as "x.txt"); with one, by
      // the operand as given ("sub/x.txt").
      if (!AddSource(path, root.empty() ? BaseName(operand) : operand, sources)) return false;
      continue;
    }
    std::vector<std::string> below, skipped;
    std::string failed;
    // `failed` names the path that could not be read; errno comes from the failing call.
    if (!ListFilesBelow(path, below, skipped, failed)) {
      PrintSystemError(failed, errno);
      return false;
    }
    // Skipped links are reported, but packing goes on without them.
    for (const std::string& link : skipped) PrintError(link + ": a symbolic link to a folder, or broken; not packed");
    // Without a root, names are below the given folder, which is not itself included; with root
    // "r" and operand "docs", "r/docs/a.txt" is stored as "docs/a.txt".
    for (const std::string& name : below)
      if (!AddSource(WithSlash(path) + name, root.empty() ? name : WithSlash(operand) + name, sources)) return false;
  }
  // No operands, or folders holding no regular files, leave nothing to pack.
  if (sources.empty()) PrintError("nothing to pack");
  return !sources.empty();
}

// The container's Name: the program's name with ".CAB" for its extension, in
// code page 932 (Unsealer unpacks under it on Windows).
std::string ContainerNameFor(const std::string& program) {
  std::string base = BaseName(program);
  // `dot > 0` keeps a leading-dot name whole: "report.bin" gives "report", but ".hidden" stays
  // ".hidden".
  if (const std::size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
  std::string stored;
  // Any 0x5C byte in the stored name also gives "PACK.CAB", whether it came from a slash or from a
  // double-byte character's second byte.
  if (!Utf8ToStoredName(base + ".CAB", stored) || stored.find('\\') != std::string::npos) return "PACK.CAB";
  return stored;
}

bool PackCabinet(const std::vector<PackSource>& sources, const std::string& cabinet, const ToolOptions& options) {
  CabinetWriter* writer = nullptr;
  if (!CreateCabinet(cabinet.c_str(), &writer)) {
    PrintSystemError(cabinet, errno);
    return false;
  }
  CProgress progress(options, sources.size());
  for (const PackSource& source : sources) {
    // Cleared so that a failure without a system error gets the plain message instead of a stale
    // errno.
    errno = 0;
    if (!AddFileAs(source.path.c_str(), source.storedName.c_str(), writer)) {  // releases the writer
      if (errno != 0) PrintSystemError(source.path, errno);
      else PrintError(source.path + ": cannot be added to the cabinet");
      return false;
    }
    progress.Step(source.path);
  }
  // A failure here is reported as a write failure of the whole cabinet, not of one source.
  if (!FinishCabinet(writer)) {
    PrintError(cabinet + ": the cabinet cannot be written (check the free disk space)");
    return false;
  }
  return true;
}

bool RandomSalt(unsigned char (&salt)[kSaltLength]) {
  try {
    std::vector<unsigned char> random;
    Z4UD::X931RNG generator;
    generator.generateRandom(random, kSaltLength);
    // The generator's output length is checked before it is copied into the fixed array.
    if (random.size() != kSaltLength) return false;
    std::memcpy(salt, random.data(), kSaltLength);
    return true;
  } catch (const Z4UD::Exception&) {
    return false;
  }
}

bool SealCabinet(const std::string& cabinet, const std::string& sealed, const unsigned char* salt,
                 const std::string& password) {
  std::vector<unsigned char> key;
  if (!DerivePasswordKey(salt, kSaltLength, password.c_str(), key)) {
    PrintError("the password key cannot be made");
    return false;
  }
  std::FILE* in = std::fopen(cabinet.c_str(), "rb");
  std::FILE* out = std::fopen(sealed.c_str(), "wb");
  // If either file fails to open, the result stays ReadFailed and WriteSealed is not called.
  ChunkLoopResult result = ChunkLoopResult::ReadFailed;
  if (in && out) result = WriteSealed(in, out, key);
  // A close failure turns only a successful result into WriteFailed, so an earlier reason is kept.
  if (out && std::fclose(out) != 0 && result == ChunkLoopResult::Done) result = ChunkLoopResult::WriteFailed;
  if (in) std::fclose(in);
  // The derived key is wiped on every path once it exists, before the result is reported.
  Z4UD::SecureWipe(key.data(), key.size());
  if (result != ChunkLoopResult::Done) PrintError(sealed + ": " + ChunkLoopReason(result));
  return result == ChunkLoopResult::Done;
}

int Pack(const ToolOptions& options, const std::string& program, const std::vector<PackSource>& sources,
         const std::string& unsealer, const std::string& password) {
  // The work folder, holding the plaintext cabinet and its sealed copy, is removed with everything
  // in it whenever Pack returns.
  CWorkFolder work;
  if (!work.IsReady()) {
    PrintSystemError("the work folder", errno);
    return kExitFailed;
  }
  // The writer names its file with ".cab" whatever the extension asked for.
  const std::string cabinet = work.Path() + "pack.cab";
  const std::string sealed = work.Path() + "sealed";
  if (!PackCabinet(sources, cabinet, options)) return kExitFailed;
  unsigned char salt[kSaltLength] = {};
  char check[kCheckLength + 1] = {};
  // A given salt is used as is; otherwise it stays zeroed until RandomSalt fills it.
  if (!options.salt.empty()) std::memcpy(salt, options.salt.data(), kSaltLength);
  // RandomSalt is called only when no salt was given, and the check is computed over the same salt
  // that seals the cabinet.
  if ((options.salt.empty() && !RandomSalt(salt)) || !ComputePasswordCheck(check, kCheckLength, salt, sizeof salt, password.c_str())) {
    PrintError("no random salt or password check");
    return kExitFailed;
  }
  if (!SealCabinet(cabinet, sealed, salt, password)) return kExitFailed;

  std::FILE* in = std::fopen(unsealer.c_str(), "rb");
  if (!in) {
    PrintSystemError(unsealer, errno);
    return kExitFailed;
  }
  // The output is a pending file beside the program; mode 0777 less the umask is applied at
  // Commit.
  CPendingFile out(program, 0777);
  if (!out.IsOpen() || out.Path().size() > kMaxPathLength) {
    // An open file whose path is too long is reported as ENAMETOOLONG, since errno then holds
    // nothing useful.
    const int error = out.IsOpen() ? ENAMETOOLONG : errno;
    std::fclose(in);
    PrintSystemError(program, error);
    return kExitFailed;
  }
  const bool copied = CopyWholeFile(in, out.Get()) && std::fflush(out.Get()) == 0;
  // errno is saved before fclose can change it.
  const int copyError = errno;
  std::fclose(in);
  if (!copied) {
    PrintSystemError(program, copyError);
    return kExitFailed;
  }
  // The container is appended to the pending file's path, not to the program's name, so the
  // program appears only after Commit; the container's name still comes from the final program
  // name.
  if (!CPayloadFile(out.Path().c_str())
           .AppendPayload(sealed.c_str(), static_cast<std::uint32_t>(sources.size()),
                          ContainerNameFor(program).c_str(), salt, sizeof salt, check)) {
    PrintError(program + ": the container cannot be appended (is " + unsealer + " a bare Unsealer program?)");
    return kExitFailed;
  }
  // On this and every earlier return, the pending file's destructor removes the unfinished output.
  if (!out.Commit()) {
    PrintSystemError(program, errno);
    return kExitFailed;
  }
  if (!options.quiet) std::printf("%s: %zu files\n", program.c_str(), sources.size());
  return kExitOk;
}

// Unsealer.EXE beside the tool (a build tree), else where the package puts it.
std::string DefaultUnsealer() {
  const std::string folder = ToolFolder();
  const std::string beside = folder + "Unsealer.EXE";
  const std::string installed = folder + "../share/tessaly/Unsealer.EXE";
  // The file beside the tool is preferred. The installed one is used only when that file is
  // missing and the installed one exists; when neither exists, the one beside the tool is returned
  // and RunPack reports it missing.
  return Exists(beside) || !Exists(installed) ? beside : installed;
}

}  // namespace

int RunPack(const ToolOptions& options) {
  // The first file is the program to write; the rest are the sources.
  const std::string& program = options.files.front();
  const std::vector<std::string> operands(options.files.begin() + 1, options.files.end());
  const std::string unsealer = options.unsealer.empty() ? DefaultUnsealer() : options.unsealer;
  std::vector<PackSource> sources;
  // Sources are collected before the Unsealer and overwrite checks, so name problems are reported
  // first.
  if (!CollectSources(operands, options.from, sources)) return kExitFailed;
  if (!Exists(unsealer)) {
    PrintSystemError(unsealer, ENOENT);
    PrintError("no Unsealer program; give it with --unsealer EXE");
    return kExitFailed;
  }
  // Exists uses lstat, so even a broken symbolic link at the program's path counts as existing.
  if (Exists(program) && !options.overwrite) {
    PrintError(program + ": exists; not replaced (give --overwrite)");
    return kExitNotOverwritten;
  }
  std::string password;
  // Failing to get a password ends with the usage exit code.
  if (!ObtainPassword(options, password)) return kExitUsage;
  const int result = Pack(options, program, sources, unsealer, password);
  // The password is wiped after Pack, whatever it returned.
  Z4UD::SecureWipe(password.data(), password.size());
  return result;
}
