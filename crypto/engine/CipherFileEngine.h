// The one class through which both programs touch encrypted files: it tells
// plain, sealed and self-decrypting files apart, seals plain files, opens
// sealed ones, copies everything else unchanged, and places each result into a
// destination folder under an overwrite policy that may ask the user.
//
// One source, two builds. With TESS_ENGINE_UNSEALER defined it is Unsealer's
// engine: it opens with the password key given to SetPasswordKey, never seals,
// never asks, skips the sealed header unread, and names its work file after the
// process. Otherwise it is Sealdesk's: it seals and opens with the company key
// of the key files (or, in run mode SelfDecrypt, seals with a password key),
// compares the sealed header's key digest, keeps the last failure as a status
// and reports it through the job's user.
//
// ProcessFile runs a file to its end: no progress and no cancel test inside;
// callers do both between files. The engine talks to the user only through the
// IJobUser it was given (none: questions are answered No, messages dropped),
// with the string-table ids of the EngineTexts its program gave it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ChunkLoop.h"
#include "DiskObject.h"
#include "EngineTexts.h"
#include "JobUser.h"
#include "SealMode.h"
#include "SealedFileFormat.h"

class CCipherFileEngine : public CDiskObject {
 public:
  static constexpr int ModeEncrypt = 0x10000;
  static constexpr int ModeDecrypt = 0x20000;

  // Allowed masks: the mode bits and FileKind bits an engine accepts.
  static constexpr int AllKinds = Plain | Sealed | SelfDecrypting;
  // Sealdesk's encrypt modes and its self-decrypting creation.
  static constexpr int AllowEncrypt = ModeEncrypt | AllKinds;
  // Sealdesk's decrypt mode, with and without the right to copy plaintext
  // files (without it, a plain file stops the job).
  static constexpr int AllowDecrypt = ModeDecrypt | AllKinds;
  static constexpr int AllowDecryptWithoutPlain = ModeDecrypt | Sealed | SelfDecrypting;
  // Both modes: Unsealer's unseal job, and Sealdesk's file lists (which only classify).
  static constexpr int AllowAll = ModeEncrypt | ModeDecrypt | AllKinds;

  enum OverwritePolicy : int { Ask = 0, OverwriteAll = 1, SkipAll = 2 };

  enum EngineStatus : int {
    StatusNone = 0,
    KindNotAllowed = 1,   // the file's kind or the mode is outside the allowed mask
    OpenFailed = 2,       // a source or the work file cannot be opened or read
    WriteFailed = 3,      // the work file refuses bytes, or a chunk cannot be transformed
    KeyFailed = 4,        // no key digest, no key material, no random bytes
    WrongKey = 5,         // a sealed file's key digest is not the company key's
    CopyFailed = 6,       // placing a result where nothing was fails
    OverwriteFailed = 7,  // placing a result over an existing file fails
  };

  // `allowedMask`: the mode bits and FileKind bits accepted (one of the Allow masks).
#ifdef TESS_ENGINE_UNSEALER
  CCipherFileEngine(IJobUser* user, int mode, int allowedMask, int policy);
#else
  // `texts`: what the engine shows, from the string table of the program that runs it.
  CCipherFileEngine(IJobUser* user, const EngineTexts& texts, int mode, int allowedMask, int policy);
#endif
  ~CCipherFileEngine() override;
  CCipherFileEngine(const CCipherFileEngine&) = delete;
  CCipherFileEngine& operator=(const CCipherFileEngine&) = delete;

  FileKind ClassifyFile(const std::string& path);

#ifdef TESS_ENGINE_UNSEALER
  // Opens a sealed file, or copies a plain or self-decrypting one, into
  // `folder` (ending with a separator) under the source's own name. 1 on
  // success, 0 on failure.
  int ProcessFile(const std::string& source, const std::string& folder);
  // The key for opening: DerivePasswordKey of salt and password. 0 when the
  // digest fails (the key is then empty and opening fails).
  int SetPasswordKey(const unsigned char* salt, std::size_t saltLength, const char* password);
#else
  // Seals, opens or copies `source` into `folder` under its own name. Salt and
  // password are used in run mode SelfDecrypt only. 1 when done (or skipped by the
  // policy), 0 on failure with the status set.
  int ProcessFile(const std::string& source, const std::string& folder, const unsigned char* salt = nullptr,
                  std::size_t saltLength = 0, const char* password = nullptr);
  // Reads the key files of the program's folder; 0 with KeyFailed when they
  // cannot be read. LoadCompanyKeyMaterialFrom does the same for `folder`.
  int LoadCompanyKeyMaterial();
  int LoadCompanyKeyMaterialFrom(const std::string& folder);
  // `count` random bytes from the X9.31 generator; 0 with KeyFailed on failure.
  int GenerateRandomBytes(std::vector<unsigned char>& bytes, std::size_t count);
  void SetRunMode(SealMode runMode) { m_runMode = runMode; }
  // One OK message with the status's text and the product name as caption.
  void ReportStatus(int status);
  // The string-table id ReportStatus shows for `status`.
  unsigned StatusMessageId(int status) const;

  const std::vector<unsigned char>& EncryptedCompanyKey() const { return m_encryptedCompanyKey; }
  const std::string& CompanyPrivateKey() const { return m_companyPrivateKey; }
#endif

  // The last failure; never reset by a later success.
  EngineStatus GetStatus() const { return m_status; }
  OverwritePolicy GetOverwritePolicy() const { return m_policy; }

  // Md5Hex of salt and password into `output` (33 bytes, capacity 32). 1, or 0
  // when the digest fails: the output is then all zero (and, in Sealdesk, the
  // status KeyFailed).
  int ComputePasswordCheck(char* output, std::size_t capacity, const unsigned char* salt, std::size_t saltLength,
                           const char* password);

  // The work file: the work folder, "filecode.tmp" and the process id. The
  // folder is created. Empty when the path is too long.
  static std::string WorkFilePath();

  // How the chunk loop runs; tests and the benchmark change it.
  void SetChunkLoopSettings(const ChunkLoopSettings& settings) { m_loopSettings = settings; }

 private:
  int EncryptToFolder(const std::string& source, const std::string& folder, const unsigned char* salt,
                      std::size_t saltLength, const char* password);
  int DecryptToFolder(const std::string& source, const std::string& folder);
  int CopyToFolder(const std::string& source, const std::string& folder);
  // `movable`: `file` is the engine's own work file and may be renamed into place.
  int PlaceResult(const std::string& file, const std::string& folder, const std::string& destination,
                  bool movable);
  bool Place(const std::string& file, const std::string& folder, const std::string& destination, bool movable);
  // Runs the chunk loop from `input`'s position to the work file `work`, closes
  // the work file, and places it; deletes it on every path.
  // The chunk loop's settings for what is left of `input`.
  ChunkLoopSettings SettingsForBody(class CStdioFile& input) const;
  int FinishBody(ChunkDirection direction, class CStdioFile& input, class CWorkFile& output,
                 const std::string& work, const ChunkKeySource& keys, const std::string& source,
                 const std::string& folder);
  int Fail(EngineStatus status);
  bool AskUser(unsigned textId, unsigned captionId, const char* suffix);

  IJobUser* m_user;
  int m_mode;
  int m_allowedMask;
  OverwritePolicy m_policy;
  EngineStatus m_status = StatusNone;
  ChunkLoopSettings m_loopSettings;
#ifdef TESS_ENGINE_UNSEALER
  std::vector<unsigned char> m_key;
#else
  EngineTexts m_texts;
  SealMode m_runMode = SealMode::Encrypt;
  std::vector<unsigned char> m_encryptedCompanyKey;
  std::string m_companyPrivateKey;
#endif
};
