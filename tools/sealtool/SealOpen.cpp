// seal and open: Sealdesk's engine in its encrypt and decrypt modes, with the
// key files of --keys DIR or of the tool's own folder, on both platforms. The
// overwrite question is the tool's, so that a declined file shows in the exit
// status; failures print the engine's own message where the platform has one
// (SealOpenWin32.cpp, SealOpenPosix.cpp) and the cause with the path.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CipherFileEngine.h"
#include "CompanyKeyMaterial.h"
#include "PasswordKey.h"
#include "SealedFileFormat.h"
#include "SecureWipe.h"
#include "StdioFile.h"
#include "SealOpenPlatform.h"
#include "Terminal.h"
#include "ToolCommon.h"

namespace {

const char* StatusReason(int status) {
  switch (status) {
    case CCipherFileEngine::KindNotAllowed: return "this kind of file is not taken here";
    case CCipherFileEngine::OpenFailed: return "cannot be read";
    case CCipherFileEngine::WriteFailed: return "the result cannot be written (check the free disk space)";
    case CCipherFileEngine::KeyFailed: return "no company key";
    case CCipherFileEngine::WrongKey: return "sealed with another company key; these key files cannot open it";
    case CCipherFileEngine::CopyFailed: return "the result cannot be placed in the destination folder";
    case CCipherFileEngine::OverwriteFailed: return "the existing file cannot be replaced (read-only?)";
    default: return "failed";
  }
}

// Names the key file that cannot be opened, and why.
void ReportMissingKeys(const std::string& folder) {
  for (const char* name : {kPrivateKeyFileName, kEncryptedKeyFileName}) {
    const std::string path = KeyFilePath(folder, name);
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      std::fclose(file);
    } else {
      PrintSystemError(path, errno);
    }
  }
  PrintError("no usable company key files in " + folder + " (give the folder with --keys DIR)");
}

// True when `file` is a sealed file whose key digest is not the company key's:
// the engine refuses it before anything is asked or written, and so does the tool.
bool SealedWithAnotherKey(const CCipherFileEngine& engine, const std::string& file) {
  if (ClassifyPath(file.c_str()) != Sealed) return false;
  CStdioFile in(file.c_str(), "rb");
  unsigned char bytes[SealedFile::kHeaderSize];
  SealedFileHeader header;
  if (!in.IsOpen() || !in.Read(bytes, sizeof bytes) || !ParseSealedHeader(bytes, sizeof bytes, header)) return false;
  std::vector<unsigned char> key;
  char digest[SealedFile::kDigestLength + 1] = {};
  const bool known = RecoverCompanyKey(key, engine.EncryptedCompanyKey(), engine.CompanyPrivateKey()) == 0 &&
                     Md5Hex(digest, SealedFile::kDigestLength, key.data(), key.size()) == 0;
  Z4UD::SecureWipe(key.data(), key.size());
  return known && std::memcmp(digest, header.keyDigest, SealedFile::kDigestLength) != 0;
}

}  // namespace

int RunSealOrOpen(const ToolOptions& options) {
  const bool sealing = options.command == "seal";
  CCipherFileEngine engine(EngineMessageUser(), EngineMessageTexts(),
                           sealing ? CCipherFileEngine::ModeEncrypt : CCipherFileEngine::ModeDecrypt,
                           sealing ? CCipherFileEngine::AllowEncrypt : CCipherFileEngine::AllowDecrypt,
                           CCipherFileEngine::OverwriteAll);
  const std::string keyFolder = options.keys.empty() ? ProgramFolder() : options.keys;
  if (!engine.LoadCompanyKeyMaterialFrom(keyFolder)) {
    ReportMissingKeys(keyFolder);
    return kExitFailed;
  }
  std::string to = options.to;
  engine.NormalizeFolder(to);
  bool overwriteAll = options.overwrite, skipAll = options.skip, declined = false;
  CProgress progress(options, options.files.size());
  for (const std::string& file : options.files) {
    if (engine.IsExistingFolder(file)) {
      PrintError(file + ": is a folder; give the files in it");
      return kExitFailed;
    }
    if (std::FILE* source = std::fopen(file.c_str(), "rb")) {
      std::fclose(source);
    } else {
      PrintSystemError(file, errno);
      return kExitFailed;
    }
    const std::string destination = to + engine.NamePart(file);
    bool place = true;
    const bool refused = !sealing && SealedWithAnotherKey(engine, file);
    if (!refused && engine.IsExistingFile(destination) && !overwriteAll) {
      const OverwriteAnswer answer = skipAll ? OverwriteAnswer::None : AskOverwrite(destination);
      place = answer == OverwriteAnswer::Yes || answer == OverwriteAnswer::All;
      overwriteAll = answer == OverwriteAnswer::All;
      if (!skipAll && !place) declined = true;
      skipAll = skipAll || answer == OverwriteAnswer::None;
    }
    if (place && !engine.ProcessFile(file, to)) {
      const int status = engine.GetStatus();
      engine.ReportStatus(status);
      PrintError(file + ": " + StatusReason(status) +
                 (engine.GetErrorText().empty() ? std::string() : " (" + engine.GetErrorText() + ")"));
      return kExitFailed;
    }
    progress.Step(file);
  }
  return declined ? kExitNotOverwritten : kExitOk;
}
