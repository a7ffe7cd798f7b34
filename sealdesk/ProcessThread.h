// The worker of the processing progress dialog: runs the file processing job
// and closes the dialog at its end.
#pragma once

#include "DialogWorkerThread.h"
#include "ProcessJob.h"

class CProcessThread : public CDialogWorkerThread {
 public:
  // Copies the request, so that no moved-from string keeps a password's bytes.
  explicit CProcessThread(const ProcessJobRequest& request) : m_request(request) {}

  int Run() override;

 private:
  ProcessJobRequest m_request;
};
