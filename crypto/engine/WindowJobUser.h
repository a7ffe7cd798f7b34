// The job-to-user interface on a window: message boxes owned by it, texts from
// the running program's string table, and, when the window is a progress
// dialog, its step text, progress bar and Cancel button. Called from the job's
// thread; the window's thread keeps dispatching, so the calls may block.
#pragma once

#include <windows.h>

#include "JobUser.h"

class CWindowJobUser : public IJobUser {
 public:
  // `owner` may be null (boxes without owner). `stepTextId` and `progressId`
  // are control ids in `owner`; 0 for none.
  explicit CWindowJobUser(HWND owner, int stepTextId = 0, int progressId = 0)
      : m_owner(owner), m_stepTextId(stepTextId), m_progressId(progressId) {}

  void* OwnerWindow() const override { return m_owner; }
  bool AskYesNo(unsigned textId, unsigned captionId, const char* suffix = nullptr) override;
  void ShowMessage(unsigned textId, unsigned captionId, const char* suffix = nullptr,
                   JobMessageIcon icon = JobMessageIcon::None) override;

  void SetStepText(unsigned textId) override;
  // The Cancel button (IDCANCEL) and the Close item of the system menu.
  void EnableCancel(bool enable) override;
  void SetProgressRange(unsigned upper) override;
  void StepProgress() override;

 private:
  HWND Control(int id) const { return m_owner && id ? GetDlgItem(m_owner, id) : nullptr; }

  HWND m_owner;
  int m_stepTextId;
  int m_progressId;
};
