// The worker of the processing progress dialog: runs the file processing job
// and closes the dialog at its end.
#pragma once

#include "DialogWorkerThread.h"
#include "ProcessJob.h"

class CProcessThread : public CDialogWorkerThread {
 public:
  explicit CProcessThread(ProcessJobRequest request) : m_request(std::move(request)) {}

  int Run() override;

 private:
  ProcessJobRequest m_request;
};
