// seal and open on POSIX: the company key from the key files, each file sealed,
// opened or copied unchanged into the destination folder under its own name,
// as Sealdesk's engine does in its encrypt and decrypt modes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "CompanyKeyMaterial.h"
#include "PosixFiles.h"
#include "SealedStream.h"
#include "SecureWipe.h"
#include "Terminal.h"
#include "ToolCommon.h"

namespace {

// The company key, wiped when it goes.
class CCompanyKey {
 public:
  ~CCompanyKey() { Z4UD::SecureWipe(m_key.data(), m_key.size()); }
  std::vector<unsigned char>& Bytes() { return m_key; }

 private:
  std::vector<unsigned char> m_key;
};

bool LoadCompanyKey(const std::string& folder, std::vector<unsigned char>& key) {
  for (const char* name : {kPrivateKeyFileName, kEncryptedKeyFileName}) {
    const std::string path = KeyFilePath(folder, name);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      PrintSystemError(path, errno);
      PrintError("no company key files in " + folder + " (give the folder with --keys DIR)");
      return false;
    }
    std::fclose(file);
  }
  std::vector<unsigned char> encrypted;
  std::string privateKey;
  const bool read = ReadCompanyKeyMaterial(folder, encrypted, privateKey);
  const bool recovered = read && RecoverCompanyKey(key, encrypted, privateKey) == 0;
  Z4UD::SecureWipe(privateKey.data(), privateKey.size());
  if (!read) PrintError("cannot read the key files in " + folder);
  else if (!recovered) PrintError("the key files in " + folder + " are damaged or do not belong together");
  return recovered;
}

enum class Step { Done, Skipped, Declined, Failed };

class CSealOrOpen {
 public:
  CSealOrOpen(const ToolOptions& options, const std::vector<unsigned char>& key)
      : m_sealing(options.command == "seal"),
        m_folder(WithSlash(options.to)),
        m_key(key),
        m_keyDigest(KeyDigestOf(key)),
        m_overwriteAll(options.overwrite),
        m_skipAll(options.skip) {}

  Step Process(const std::string& source) {
    struct stat st;
    if (stat(source.c_str(), &st) != 0) return Fail(source, errno);
    if (S_ISDIR(st.st_mode)) return Fail(source, "is a folder; give the files in it");
    const FileKind kind = ClassifyPath(source.c_str());
    if (kind == FileUnreadable) return Fail(source, "cannot be read");
    if (!m_sealing && kind == Sealed) {
      // Another company's file is refused before anything is asked or written.
      if (const Step checked = CheckKeyDigest(source); checked != Step::Done) return checked;
    }
    const std::string destination = m_folder + BaseName(source);
    if (Exists(destination)) {
      const Step decision = Decide(destination);
      if (decision != Step::Done) return decision;
      // Read-only means no write bit, as the Windows attribute does; root's access() would ignore it.
      struct stat existing;
      if (stat(destination.c_str(), &existing) == 0 && (existing.st_mode & S_IWUSR) == 0)
        return Fail(destination, "is read-only; not replaced");
    }

    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) return Fail(source, errno);
    // The folder appears with the first result, not before a failure.
    if (!MakeFolders(m_folder)) {
      const int error = errno;
      std::fclose(in);
      return Fail(m_folder, error);
    }
    CPendingFile out(destination);
    if (!out.IsOpen()) {
      const int error = errno;
      std::fclose(in);
      return Fail(destination, error);
    }
    const Step written = Transform(kind, source, in, out.Get());
    std::fclose(in);
    if (written != Step::Done) return written;
    if (!out.Commit()) return Fail(destination, errno);
    return Step::Done;
  }

 private:
  Step Transform(FileKind kind, const std::string& source, std::FILE* in, std::FILE* out) {
    ChunkLoopResult result;
    if (m_sealing && kind == Plain) {
      result = WriteSealed(in, out, m_key);
    } else if (!m_sealing && kind == Sealed) {
      SealedFileHeader header;
      if (!ReadSealedHeader(in, header)) return Fail(source, "the sealed header cannot be read");
      if (std::string(header.keyDigest, sizeof header.keyDigest) != m_keyDigest) return WrongKey(source);
      result = WriteOpened(in, out, m_key);
    } else {
      // Sealed files are not sealed twice, plain and self-decrypting files not opened: copied as they are.
      if (!CopyWholeFile(in, out)) return Fail(source, errno);
      return Step::Done;
    }
    if (result != ChunkLoopResult::Done) return Fail(source, ChunkLoopReason(result));
    return Step::Done;
  }

  Step CheckKeyDigest(const std::string& source) {
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) return Fail(source, errno);
    SealedFileHeader header;
    const bool read = ReadSealedHeader(in, header);
    std::fclose(in);
    if (!read) return Fail(source, "the sealed header cannot be read");
    if (std::string(header.keyDigest, sizeof header.keyDigest) != m_keyDigest) return WrongKey(source);
    return Step::Done;
  }

  Step WrongKey(const std::string& source) {
    return Fail(source, "sealed with another company key; these key files cannot open it");
  }

  Step Decide(const std::string& destination) {
    if (m_overwriteAll) return Step::Done;
    if (m_skipAll) return Step::Skipped;
    switch (AskOverwrite(destination)) {
      case OverwriteAnswer::Yes:
        return Step::Done;
      case OverwriteAnswer::All:
        m_overwriteAll = true;
        return Step::Done;
      case OverwriteAnswer::None:
        m_skipAll = true;
        return Step::Declined;
      case OverwriteAnswer::No:
        break;
    }
    return Step::Declined;
  }

  Step Fail(const std::string& path, int error) {
    PrintSystemError(path, error);
    return Step::Failed;
  }
  Step Fail(const std::string& path, const char* reason) {
    PrintError(path + ": " + reason);
    return Step::Failed;
  }

  bool m_sealing;
  std::string m_folder;
  const std::vector<unsigned char>& m_key;
  std::string m_keyDigest;
  bool m_overwriteAll;
  bool m_skipAll;
};

}  // namespace

int RunSealOrOpen(const ToolOptions& options) {
  const std::string keyFolder = options.keys.empty() ? ToolFolder() : options.keys;
  CCompanyKey key;
  if (!LoadCompanyKey(keyFolder, key.Bytes())) return kExitFailed;
  CSealOrOpen job(options, key.Bytes());
  CProgress progress(options, options.files.size());
  bool declined = false;
  for (const std::string& file : options.files) {
    switch (job.Process(file)) {
      case Step::Failed:
        return kExitFailed;
      case Step::Declined:
        declined = true;
        break;
      case Step::Done:
      case Step::Skipped:
        break;
    }
    progress.Step(file);
  }
  return declined ? kExitNotOverwritten : kExitOk;
}
