// The unseal job: takes the sealed cabinet out of the program's own container,
// checks the password, decrypts the cabinet in the work folder and unpacks it
// into the folder next to the program. It runs on the progress dialog's worker
// thread and reaches the user only through IJobUser; it is held and cancelled
// only through ICancelControl. It works with absolute paths only and never
// touches the process's current directory.
#pragma once

#include <string>

#include "CabinetReader.h"

#include "CancelControl.h"
#include "JobUser.h"

class CUnsealJob {
 public:
  enum class End { Failed, WrongPassword, Declined, Cancelled, Done };

  // `programPath`: the self-decrypting file (absolute); `cancel`: holds the
  // job at its safe points (between files and between data blocks of the
  // unpacking, before the overwrite question and before the closing message)
  // and stops it there; `outputFolder`: where to unpack (absolute, ending with
  // a backslash), or empty for the folder next to the program named after it.
  CUnsealJob(IJobUser& user, ICancelControl& cancel, std::string programPath, std::string password,
             std::string outputFolder = {});

  // The whole job; every end shows its message (none after No or a cancel).
  End Run();

  bool WrongPassword() const { return m_wrongPassword; }
  // Why the extraction ended (Ok when it never started).
  CabinetStatus ExtractionStatus() const { return m_extractionStatus; }

 private:
  // Steps up to the extraction; names the cabinet file once it may exist.
  End Unseal(const std::string& workFolder, const std::string& payloadFile, std::string& cabinetFile);
  // Called by the extraction after each file: steps the bar, or stops on cancel.
  static int OnFileExtracted(void* context);

  IJobUser& m_user;
  ICancelControl& m_cancel;
  std::string m_programPath;
  std::string m_password;
  std::string m_outputFolder;
  unsigned m_fileCount = 0;
  bool m_wrongPassword = false;
  bool m_extractionCancelled = false;
  CabinetStatus m_extractionStatus = CabinetStatus::Ok;
};
