// Making a self-decrypting file: the chosen files packed into a cabinet, the
// cabinet sealed with a password key, and the Unsealer program with that
// sealed cabinet appended in a payload container.
//
// Used by Sealdesk's self-decrypting job, `sealtool pack` and sfxmaker. It
// talks to the user only through IJobUser (step texts, Cancel enabling,
// progress steps) and is held or stopped only through ICancelControl; the
// messages for its results are the caller's. Every path it takes is absolute:
// it never relies on, or changes, the process's current directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CancelControl.h"
#include "JobUser.h"

// One file to pack: where it lies (absolute) and its name in the cabinet,
// relative to the packed folder ("sub\\a.txt").
struct SfxSource {
  std::string path;
  std::string storedName;
};

// Where the Unsealer program comes from.
struct SfxUnsealer {
  std::string path;          // absolute
  bool inContainer = false;  // true: it is the body of the container appended to `path`
                             // (Sealdesk's own file); false: `path` is the bare program
};

// String-table ids of the caller's step texts; 0 leaves the text alone.
struct SfxStepTexts {
  unsigned packing = 0;
  unsigned sealing = 0;
};

class CSelfDecryptMaker {
 public:
  enum class Result {
    Done,
    Cancelled,       // before or during the packing; nothing is left
    CabinetFailed,   // the cabinet cannot be created (or is named like a device), a file cannot be added, or it cannot be written
    SourceFailed,    // a file cannot be opened or its metadata read (FailedPath)
    KeyFailed,       // no random salt or no password check (EngineStatus)
    SealFailed,      // sealing the cabinet failed (EngineStatus)
    UnsealerFailed,  // the Unsealer program cannot be written to the output (or it is named like a device)
    AppendFailed,    // the container cannot be appended to the output
  };

  // The number of progress steps Make takes for `fileCount` files: one per
  // file, then finishing, sealing, writing the program and appending.
  static unsigned ProgressSteps(std::size_t fileCount) { return static_cast<unsigned>(fileCount) + 4; }

  CSelfDecryptMaker(IJobUser& user, ICancelControl& cancel, SfxStepTexts texts = {});

  // Packs `sources`, in order, into `cabinetPath` (absolute, in the work
  // folder; its last component, e.g. "report.CAB", becomes the container's
  // Name). Cancel is enabled while packing and honoured before each file,
  // between the 32 KB blocks of a file and after the last file; one progress
  // step per file and one for finishing. On any
  // end but Done no cabinet is left.
  Result PackCabinet(const std::vector<SfxSource>& sources, const std::string& cabinetPath);

  // Seals the cabinet in its own folder with the password key, writes the
  // Unsealer program to `outputPath` (replacing a file there) and appends the
  // container with salt, password check and `fileCount`. Cancel is disabled
  // first. `salt`: 16 bytes, or null for random ones. Three progress steps.
  // On failure the output is removed; the cabinet is the caller's.
  Result SealIntoProgram(const std::string& cabinetPath, std::uint32_t fileCount, const std::string& password,
                         const SfxUnsealer& unsealer, const std::string& outputPath,
                         const unsigned char* salt = nullptr);

  // Both, and the cabinet removed at every end.
  Result Make(const std::vector<SfxSource>& sources, const std::string& cabinetPath, const std::string& password,
              const SfxUnsealer& unsealer, const std::string& outputPath, const unsigned char* salt = nullptr);

  // The source that could not be read (SourceFailed).
  const std::string& FailedPath() const { return m_failedPath; }
  // The engine's status (an EngineStatus value) after KeyFailed or SealFailed.
  int EngineStatus() const { return m_engineStatus; }

 private:
  IJobUser& m_user;
  ICancelControl& m_cancel;
  SfxStepTexts m_texts;
  std::string m_failedPath;
  int m_engineStatus = 0;
};
