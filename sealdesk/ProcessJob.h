// Sealdesk's file processing job: seals the selected files and folders into
// the destination folder (mode 0) or opens them there (mode 1), and does the
// steps every mode shares before that (key files, gathering, the progress
// range); self-decrypting creation (mode 2) goes on from those steps
// (ProcessJobSelfDecrypt.cpp). It runs
// on the progress dialog's worker thread and reaches the user only through
// IJobUser; it is held and cancelled only through ICancelControl, between files.
#pragma once

#include <string>
#include <vector>

#include "CancelControl.h"
#include "CipherFileEngine.h"
#include "JobUser.h"
#include "ProcessJobPlan.h"
#include "SealMode.h"

// What a start operation hands the job; fixed for the job's life.
struct ProcessJobRequest {
  SealMode mode = SealMode::Encrypt;
  bool plaintextCopyAllowed = false;      // mode 1 only
  std::string sourceFolder;               // absolute, ending with a backslash
  std::vector<std::string> selectedNames;  // plain names in the source list's order
  std::string destinationFolder;          // absolute, ending with a backslash
  std::string fileName;                   // mode 2 only
  std::string password;                   // mode 2 only
  std::string keyFolder;                  // the key files' folder; empty: the program's own
};

class CProcessJob {
 public:
  enum class End { KeyFailed, NothingToProcess, Failed, Cancelled, Done };

  // Copies the request (never moves it), so that no moved-from string keeps a password's bytes.
  CProcessJob(IJobUser& user, ICancelControl& cancel, const ProcessJobRequest& request);

  // The whole job; every end but a cancel shows its message.
  End Run();

 private:
  bool LoadKeys(CCipherFileEngine& engine) const;
  void MirrorFolders(CCipherFileEngine& engine, const std::vector<std::string>& folders) const;
  End ProcessFiles(CCipherFileEngine& engine, const std::vector<std::string>& files);
  // The folder `file`'s result goes to.
  std::string DestinationOf(CCipherFileEngine& engine, const std::string& file) const;
  // Mode 2: packs `files` into a self-decrypting program in the destination
  // folder; `keyEngine` shows the engine's failures. The password is wiped
  // when the job no longer needs it.
  End MakeSelfDecrypting(CCipherFileEngine& keyEngine, const std::vector<std::string>& files);
  End PackSealAndCheck(CCipherFileEngine& keyEngine, const std::vector<std::string>& files);
  void WipePassword();
  // Closes the way to a new cancel question and waits for one already open to
  // be answered, so that no closing message opens over it. False when the
  // answer was to cancel.
  bool SettleCancel();

  IJobUser& m_user;
  ICancelControl& m_cancel;
  ProcessJobRequest m_request;
};
