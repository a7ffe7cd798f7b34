// The progress dialog (template 130) in which the unseal job runs.
#pragma once

#include <string>

#include "ExtractThread.h"
#include "JobProgressDialog.h"
#include "resource.h"

class CUnsealProgressDialog : public CJobProgressDialog {
 public:
  explicit CUnsealProgressDialog(std::string password)
      : CJobProgressDialog(IDD_PROGRESS, m_worker, "FileExtratingThread",
                           {IDS_CANCEL_QUESTION, IDS_CAPTION, IDC_STEP_TEXT, IDC_PROGRESS}),
        m_worker(std::move(password)) {}

  bool WrongPassword() const { return m_worker.WrongPassword != 0; }

 private:
  CExtractThread m_worker;
};
