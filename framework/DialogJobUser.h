// The job-to-user interface of a progress dialog, for a job on a worker thread.
//
// Every call is sent to the dialog as one window message and carried out on
// the dialog's own thread: the step text, Cancel and Close enabling, the
// progress bar, and message boxes owned by the dialog. So no window is ever
// created on the worker thread, and each call blocks the job until done (a
// question until it is answered). CJobProgressDialog routes the message to
// HandleJobRequest; another dialog would do so with
//   MESSAGE_HANDLER(kJobRequestMessage, OnJobRequest)
#pragma once

#include <windows.h>

#include "JobUser.h"

constexpr UINT kJobRequestMessage = WM_APP + 0x100;

class CDialogJobUser : public IJobUser {
 public:
  // `stepTextId` and `progressId`: control ids in the dialog, 0 for none.
  CDialogJobUser(HWND dialog, int stepTextId, int progressId)
      : m_dialog(dialog), m_stepTextId(stepTextId), m_progressId(progressId) {}

  void* OwnerWindow() const override { return m_dialog; }
  bool AskYesNo(unsigned textId, unsigned captionId, const char* suffix = nullptr) override;
  void ShowMessage(unsigned textId, unsigned captionId, const char* suffix = nullptr,
                   JobMessageIcon icon = JobMessageIcon::None) override;
  void SetStepText(unsigned textId) override;
  void EnableCancel(bool enable) override;
  void SetProgressRange(unsigned upper) override;
  void StepProgress() override;

 private:
  LRESULT Send(int kind, unsigned value = 0, unsigned caption = 0, const char* suffix = nullptr,
               JobMessageIcon icon = JobMessageIcon::None) const;

  HWND m_dialog;
  int m_stepTextId;
  int m_progressId;
};

// Carries out one request on the dialog's thread; `lParam` is the request.
bool HandleJobRequest(HWND dialog, LPARAM lParam, LRESULT& result);
