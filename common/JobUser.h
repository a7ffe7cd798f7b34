// What a job needs from whoever watches it: questions, messages and progress.
//
// Jobs (the cipher file engine, the unseal job, Sealdesk's jobs) work on bytes
// and know nothing about windows. They talk to the user only through this
// interface, so the same job runs under a progress dialog (message boxes owned
// by the dialog), a command line (questions on the console) or a test (scripted
// answers). Texts are string-table ids of the program that runs the job; the
// implementation loads them. Every call comes from the job's own thread and
// blocks until the user has answered.
#pragma once

// The icon of a message. Questions carry none.
enum class JobMessageIcon { None, Information, Warning, Error };

class IJobUser {
 public:
  virtual ~IJobUser() = default;

  // The window that owns the job's message boxes (an HWND; null for none).
  // Kept as void* so that byte-level code can include this header anywhere.
  virtual void* OwnerWindow() const = 0;

  // A Yes/No question: text `textId` followed by `suffix` (for example a path),
  // caption `captionId`. True for Yes.
  virtual bool AskYesNo(unsigned textId, unsigned captionId, const char* suffix = nullptr) = 0;

  // A message with an OK button only.
  virtual void ShowMessage(unsigned textId, unsigned captionId, const char* suffix = nullptr,
                           JobMessageIcon icon = JobMessageIcon::None) = 0;

  // Progress. A user without a progress display may ignore these.
  // The step text shown above the bar.
  virtual void SetStepText(unsigned /*textId*/) {}
  // Whether the user may cancel now (the Cancel button and the Close item).
  virtual void EnableCancel(bool /*enable*/) {}
  // The bar runs from 0 to `upper`, one step per StepProgress.
  virtual void SetProgressRange(unsigned /*upper*/) {}
  virtual void StepProgress() {}

 protected:
  IJobUser() = default;
  IJobUser(const IJobUser&) = default;
  IJobUser& operator=(const IJobUser&) = default;
};
