// The progress dialog (template 130) in which the file processing job runs:
// a progress bar, one step per file, and Cancel.
#pragma once

#include "JobProgressDialog.h"
#include "ProcessJobPlan.h"
#include "ProcessThread.h"
#include "resource.h"

class CProcessProgressDialog : public CJobProgressDialog {
 public:
  explicit CProcessProgressDialog(const ProcessJobRequest& request)
      : CJobProgressDialog(IDD_PROCESS_PROGRESS, m_worker, "FileProcessingThread",
                           {CancelQuestion(request.mode), IDS_CAPTION, IDC_PROCESS_STATUS, IDC_PROCESS_PROGRESS}),
        m_worker(request) {}

 private:
  CProcessThread m_worker;
};
