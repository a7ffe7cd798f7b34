// The worker of a job progress dialog: it reaches the dialog through a
// CDialogJobUser and, when the job is over, closes it.
#pragma once

#include <windows.h>

#include "DialogJobUser.h"
#include "WorkerThread.h"

class CDialogWorkerThread : public CWorkerThread {
 public:
  // The dialog the job reports to and its step-text and progress-bar ids (0
  // for none); set before Start.
  void SetDialog(HWND dialog, int stepTextId, int progressId) {
    m_dialog = dialog;
    m_stepTextId = stepTextId;
    m_progressId = progressId;
  }
  CDialogJobUser JobUser() const { return CDialogJobUser(m_dialog, m_stepTextId, m_progressId); }

  // Sets the cancel flag (nothing is left to cancel), enables Cancel and
  // Close again and posts the dialog its close, which then ends at once.
  void OnFinished() override;

 protected:
  HWND Dialog() const { return m_dialog; }

 private:
  HWND m_dialog = nullptr;
  int m_stepTextId = 0;
  int m_progressId = 0;
};
