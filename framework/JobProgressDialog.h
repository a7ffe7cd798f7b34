// A modal progress dialog whose worker thread runs a job, with the cancel
// protocol both programs share. Cancel, Escape and the Close command:
//   disable Cancel and Close; hold the worker at its next safe point; ask the
//   question; No: let the worker go on and enable both again; Yes: set the
//   cancel flag, let the worker go, wait for its end while dispatching
//   messages, close its handle and end the dialog.
// While Cancel is disabled (the job cannot be stopped now) they are ignored.
// Once the job has ended by itself (OnFinished set the flag) the dialog ends
// at once.
#pragma once

#include <windows.h>

#include "Dialog.h"
#include "DialogJobUser.h"
#include "DialogWorkerThread.h"

struct JobDialogIds {
  UINT cancelQuestion;  // string id of the Yes/No question
  UINT caption;         // string id of the question's caption
  int stepText;         // control receiving the step text, 0 for none
  int progress;         // progress bar, 0 for none
};

class CJobProgressDialog : public CDialog {
 public:
  // `worker` may be a member of the derived class: it is first used when the
  // dialog opens.
  CJobProgressDialog(UINT templateId, CDialogWorkerThread& worker, const char* threadName, JobDialogIds ids)
      : CDialog(templateId), m_worker(worker), m_threadName(threadName), m_ids(ids) {}

  BEGIN_MSG_MAP(CJobProgressDialog)
    MESSAGE_HANDLER(kJobRequestMessage, OnJobRequest)
  END_MSG_MAP(CDialog)

  // The worker's thread is leaving once it has closed the dialog; the worker
  // object must outlive it, so the dialog's end waits for that.
  void OnWindowGone() override;

 protected:
  // Starts the worker; a derived OnInitDialog calls it last.
  BOOL OnInitDialog() override;
  void OnCancel() override;
  // Enter must not end the dialog while the job runs.
  void OnOK() override {}

 private:
  bool OnJobRequest(WPARAM, LPARAM lParam, LRESULT& result) { return HandleJobRequest(m_hWnd, lParam, result); }
  void EnableCancel(bool enable) const;

  CDialogWorkerThread& m_worker;
  const char* m_threadName;
  JobDialogIds m_ids;
};
