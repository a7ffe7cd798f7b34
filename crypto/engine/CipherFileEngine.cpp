#include "CipherFileEngine.h"

#include <cstring>
#include <new>

#include "EngineFiles.h"
#include "PasswordKey.h"
#include "PathBuffer.h"
#include "SealedFileFormat.h"
#include "SecureWipe.h"
#include "StdioChunkFile.h"
#include "StdioFile.h"
#include "WorkFilePath.h"

#ifndef TESS_ENGINE_UNSEALER
#include "CompanyKeyMaterial.h"
#include "X931RNG.h"
#endif

namespace {

constexpr char kWorkFileName[] = "filecode.tmp";

}  // namespace

namespace {

void Wipe(std::vector<unsigned char>& bytes) {
  Z4UD::SecureWipe(bytes.data(), bytes.size());
  bytes.clear();
}

// The key of one sealing or opening call: made once when the call starts,
// copied into each chunk's cipher (which wipes its copy), and wiped when the
// call returns, whichever way it returns. It is never kept between calls.
class CCallKey {
 public:
  CCallKey() = default;
  CCallKey(const CCallKey&) = delete;
  CCallKey& operator=(const CCallKey&) = delete;
  ~CCallKey() { Wipe(m_bytes); }

  std::vector<unsigned char>& Bytes() { return m_bytes; }
  ChunkKeySource Source() const {
    return [this](std::vector<unsigned char>& key) {
      key = m_bytes;
      return !key.empty();
    };
  }

 private:
  std::vector<unsigned char> m_bytes;
};

CCipherFileEngine::EngineStatus StatusFor(ChunkLoopResult result) {
  switch (result) {
    case ChunkLoopResult::ReadFailed:
      return CCipherFileEngine::OpenFailed;
    case ChunkLoopResult::KeyFailed:
      return CCipherFileEngine::KeyFailed;
    default:  // a chunk that cannot be transformed or written, or no buffer at all
      return CCipherFileEngine::WriteFailed;
  }
}

}  // namespace

#ifdef TESS_ENGINE_UNSEALER
CCipherFileEngine::CCipherFileEngine(IJobUser* user, int mode, int allowedMask, int /*policy*/)
    : m_user(user), m_mode(mode), m_allowedMask(allowedMask), m_policy(OverwriteAll) {  // Unsealer never asks
  m_loopSettings.transformThreads = DefaultTransformThreads();
}
#else
CCipherFileEngine::CCipherFileEngine(IJobUser* user, const EngineTexts& texts, int mode, int allowedMask, int policy)
    : m_user(user),
      m_mode(mode),
      m_allowedMask(allowedMask),
      m_policy(static_cast<OverwritePolicy>(policy)),
      m_texts(texts) {
  m_loopSettings.transformThreads = DefaultTransformThreads();
}
#endif

CCipherFileEngine::~CCipherFileEngine() {
#ifdef TESS_ENGINE_UNSEALER
  Wipe(m_key);
#else
  Z4UD::SecureWipe(m_companyPrivateKey.data(), m_companyPrivateKey.size());
#endif
}

int CCipherFileEngine::Fail(EngineStatus status) {
  m_status = status;
  return 0;
}

FileKind CCipherFileEngine::ClassifyFile(const std::string& path) {
  const FileKind kind = ClassifyPath(path.c_str());
  if (kind == FileUnreadable) m_status = OpenFailed;
  return kind;
}

std::string CCipherFileEngine::WorkFilePath() {
  const std::string folder = WorkFolder();
  if (folder.empty()) return std::string();
  // Both programs add the process id: Sealdesk's tools and Sealdesk itself may
  // run side by side, and one fixed name would let them overwrite each
  // other's work file.
  const std::string path = folder + kWorkFileName + std::to_string(CurrentProcessId());
  return path.size() <= kMaxPathLength ? path : std::string();
}

int CCipherFileEngine::ComputePasswordCheck(char* output, std::size_t capacity, const unsigned char* salt,
                                            std::size_t saltLength, const char* password) {
  if (::ComputePasswordCheck(output, capacity, salt, saltLength, password)) return 1;
  return Fail(KeyFailed);
}

// --- dispatch -------------------------------------------------------------------

#ifdef TESS_ENGINE_UNSEALER
int CCipherFileEngine::ProcessFile(const std::string& source, const std::string& folder) {
#else
int CCipherFileEngine::ProcessFile(const std::string& source, const std::string& folder, const unsigned char* salt,
                                   std::size_t saltLength, const char* password) {
#endif
  std::string clearsErrorText;
  QualifyPath(clearsErrorText);  // every CDiskObject operation starts afresh; so does each file
  if ((m_mode & m_allowedMask) == 0) return 0;
  const FileKind kind = ClassifyFile(source);
  if (kind == FileUnreadable) return 0;
  const int selector = kind | m_mode;
  // A sealed file cut off inside its header is damaged, not plain.
  if (selector == (ModeDecrypt | Plain) && IsTruncatedSealedFile(source.c_str())) return Fail(OpenFailed);
  if ((selector & ~m_allowedMask) != 0) return Fail(KindNotAllowed);
#ifndef TESS_ENGINE_UNSEALER
  if (m_runMode == SealMode::SelfDecrypt) return EncryptToFolder(source, folder, salt, saltLength, password);
#endif
  switch (selector) {
#ifndef TESS_ENGINE_UNSEALER
    case ModeEncrypt | Plain:
      return EncryptToFolder(source, folder, nullptr, 0, nullptr);
#endif
    case ModeEncrypt | Sealed:
    case ModeEncrypt | SelfDecrypting:
    case ModeDecrypt | Plain:
    case ModeDecrypt | SelfDecrypting:
      return CopyToFolder(source, folder);
    case ModeDecrypt | Sealed:
      return DecryptToFolder(source, folder);
    default:
      return 0;
  }
}

// --- sealing and opening ------------------------------------------------------------

#ifndef TESS_ENGINE_UNSEALER
int CCipherFileEngine::EncryptToFolder(const std::string& source, const std::string& folder,
                                       const unsigned char* salt, std::size_t saltLength, const char* password) {
  const std::string work = WorkFilePath();
  CStdioFile input(source.c_str(), "rb");
  if (!input.IsOpen() || work.empty()) return Fail(OpenFailed);
  CWorkFile output(work);
  if (!output.IsOpen()) return Fail(OpenFailed);

  const bool passwordKey = salt != nullptr && saltLength > 0 && password != nullptr && password[0] != '\0';
  // One key for the whole file, made here and wiped when this call returns.
  // Recovering the company key costs an RSA decryption; doing that for every
  // chunk would cost more than the chunk's cipher work, for a key that the
  // key material in this process yields at any moment anyway.
  CCallKey key;
  const bool haveKey = passwordKey ? DerivePasswordKey(salt, saltLength, password, key.Bytes())
                                   : RecoverCompanyKey(key.Bytes(), m_encryptedCompanyKey, m_companyPrivateKey) == 0;
  char digest[SealedFile::kDigestLength + 1] = {};
  const bool haveDigest =
      haveKey && Md5Hex(digest, SealedFile::kDigestLength, key.Bytes().data(), key.Bytes().size()) == 0;
  unsigned char header[SealedFile::kHeaderSize];
  FormatSealedHeader(digest, header);
  if (!haveDigest || !output.Write(header, sizeof header)) {
    output.Close();
    DeleteWorkFile(work);
    return Fail(haveDigest ? WriteFailed : KeyFailed);
  }
  return FinishBody(ChunkDirection::Encrypt, input, output, work, key.Source(), source, folder);
}
#endif

int CCipherFileEngine::DecryptToFolder(const std::string& source, const std::string& folder) {
  CStdioFile input(source.c_str(), "rb");
  if (!input.IsOpen()) return Fail(OpenFailed);
  unsigned char bytes[SealedFile::kHeaderSize];
  SealedFileHeader header;
  // Classified as sealed a moment ago; a file that changed since is not opened.
  if (!input.Read(bytes, sizeof bytes) || !ParseSealedHeader(bytes, sizeof bytes, header)) return Fail(OpenFailed);

#ifdef TESS_ENGINE_UNSEALER
  // The password was checked against the container already; the header is skipped.
  const ChunkKeySource keys = [this](std::vector<unsigned char>& key) {
    key = m_key;
    return !key.empty();
  };
#else
  // As in sealing: the company key is recovered once for the file.
  CCallKey key;
  char digest[SealedFile::kDigestLength + 1] = {};
  const bool haveDigest = RecoverCompanyKey(key.Bytes(), m_encryptedCompanyKey, m_companyPrivateKey) == 0 &&
                          Md5Hex(digest, SealedFile::kDigestLength, key.Bytes().data(), key.Bytes().size()) == 0;
  if (!haveDigest) return Fail(KeyFailed);
  const ChunkKeySource keys = key.Source();
  if (std::memcmp(digest, header.keyDigest, SealedFile::kDigestLength) != 0) return Fail(WrongKey);
#endif

  const std::string work = WorkFilePath();
  if (work.empty()) return Fail(OpenFailed);
  CWorkFile output(work);
  if (!output.IsOpen()) return Fail(OpenFailed);
  return FinishBody(ChunkDirection::Decrypt, input, output, work, keys, source, folder);
}

ChunkLoopSettings CCipherFileEngine::SettingsForBody(CStdioFile& input) const {
  // A body within one chunk needs neither the transform threads nor their
  // chunk-sized buffers: setting those up would cost a small file many times
  // its own work. The bytes written are the same either way.
  ChunkLoopSettings settings = m_loopSettings;
  const std::size_t chunkSize = settings.chunkSize > 0 ? settings.chunkSize : SealedFile::kChunkSize;
  const std::int64_t position = input.Tell();
  if (position < 0) return settings;
  const std::int64_t end = input.SeekEnd();
  if (!input.Seek(position, SEEK_SET) || end < position) return settings;
  const auto left = static_cast<std::uint64_t>(end - position);
  if (left < chunkSize) {
    settings.transformThreads = 0;
    settings.bufferSize = static_cast<std::size_t>(left) + 1;  // one read reaches the end
  }
  return settings;
}

int CCipherFileEngine::FinishBody(ChunkDirection direction, CStdioFile& input, CWorkFile& output,
                                  const std::string& work, const ChunkKeySource& keys, const std::string& source,
                                  const std::string& folder) {
  CStdioChunkSource reader(input);
  ChunkLoopResult result = RunChunkLoop(direction, reader, output, keys, SettingsForBody(input));
  input.Close();
  // Closing flushes the last bytes: a failure there is a failed write too.
  if (!output.Close() && result == ChunkLoopResult::Done) result = ChunkLoopResult::WriteFailed;
  if (result != ChunkLoopResult::Done) {
    DeleteWorkFile(work);
    return Fail(StatusFor(result));
  }
  const int placed = PlaceResult(work, folder, folder + NamePart(source), true);
  DeleteWorkFile(work);  // gone already when it was renamed into place
  return placed;
}

// --- placing results -------------------------------------------------------------------

int CCipherFileEngine::CopyToFolder(const std::string& source, const std::string& folder) {
  return PlaceResult(source, folder, folder + NamePart(source), false);
}

bool CCipherFileEngine::AskUser(unsigned textId, unsigned captionId, const char* suffix) {
  return m_user != nullptr && m_user->AskYesNo(textId, captionId, suffix);
}

int CCipherFileEngine::PlaceResult(const std::string& file, const std::string& folder,
                                   const std::string& destination, bool movable) {
  if (!IsExistingFile(destination)) return Place(file, folder, destination, movable) ? 1 : Fail(CopyFailed);
  if (m_policy == SkipAll) return 1;
#ifndef TESS_ENGINE_UNSEALER
  if (m_policy == Ask) {
    if (!AskUser(m_texts.overwriteQuestion, m_texts.overwriteCaption, destination.c_str())) {
      if (AskUser(m_texts.skipAllQuestion, m_texts.skipAllCaption, nullptr)) m_policy = SkipAll;
      return 1;  // this file skipped
    }
    if (AskUser(m_texts.overwriteAllQuestion, m_texts.overwriteAllCaption, nullptr)) m_policy = OverwriteAll;
  }
#endif
  return Place(file, folder, destination, movable) ? 1 : Fail(OverwriteFailed);
}

bool CCipherFileEngine::Place(const std::string& file, const std::string& folder, const std::string& destination,
                              bool movable) {
  std::string target = destination;
  QualifyPath(target);
  // A read-only or hidden file, or a folder, refuses a copy; a rename would
  // replace it, so those keep going the copy's way and fail as it does.
  if (!IsReplaceableTarget(target)) return CopyIntoFolder(file, folder, destination) != 0;
  if (!CreateFolderTree(folder)) return false;
  // The finished work file is renamed into place when it lies on the same volume.
  if (movable && RenameIntoPlace(file, target)) return true;
  // A file copied onto itself would only be lost.
  if (IsSameFile(file, target)) return false;
  // Elsewhere the result is copied under a scratch name beside its place and
  // renamed into place once complete: a full disk never leaves part of a file
  // under the final name.
  std::string scratchFolder = folder;
  NormalizeFolder(scratchFolder);
  return CopyIntoPlace(file, scratchFolder, target);
}

// --- key material ---------------------------------------------------------------------

#ifdef TESS_ENGINE_UNSEALER
int CCipherFileEngine::SetPasswordKey(const unsigned char* salt, std::size_t saltLength, const char* password) {
  return DerivePasswordKey(salt, saltLength, password, m_key) ? 1 : 0;
}
#else
int CCipherFileEngine::LoadCompanyKeyMaterial() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) {
    Z4UD::SecureWipe(m_companyPrivateKey.data(), m_companyPrivateKey.size());
    m_encryptedCompanyKey.clear();
    m_companyPrivateKey.clear();
    return Fail(KeyFailed);
  }
  return LoadCompanyKeyMaterialFrom(folder);
}

int CCipherFileEngine::LoadCompanyKeyMaterialFrom(const std::string& folder) {
  return ReadCompanyKeyMaterial(folder, m_encryptedCompanyKey, m_companyPrivateKey) ? 1 : Fail(KeyFailed);
}

int CCipherFileEngine::GenerateRandomBytes(std::vector<unsigned char>& bytes, std::size_t count) {
  try {
    Z4UD::X931RNG generator;
    generator.generateRandom(bytes, count);
    if (bytes.size() == count) return 1;
  } catch (const Z4UD::Exception& error) {
    ReportLibraryError(error);
  } catch (const std::bad_alloc&) {
  }
  return Fail(KeyFailed);
}

unsigned CCipherFileEngine::StatusMessageId(int status) const {
  switch (status) {
    case KindNotAllowed:
      return m_texts.kindNotAllowed;
    case OpenFailed:
      return m_texts.openFailed;
    case WriteFailed:
      return m_texts.writeFailed;
    case KeyFailed:
      return m_texts.keyFailed;
    case WrongKey:
      return m_texts.wrongKey;
    case CopyFailed:
      return m_texts.copyFailed;
    case OverwriteFailed:
      return m_texts.overwriteFailed;
    default:
      return m_texts.unknownStatus;
  }
}

void CCipherFileEngine::ReportStatus(int status) {
  if (m_user != nullptr) m_user->ShowMessage(StatusMessageId(status), m_texts.productCaption);
}
#endif
