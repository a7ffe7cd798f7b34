// The progress dialog's worker: runs the unseal job and closes the dialog at its end.
#pragma once

#include <windows.h>

#include <string>

#include "DialogJobUser.h"
#include "WorkerThread.h"

class CExtractThread : public CWorkerThread {
 public:
  CExtractThread(std::string password) : m_password(std::move(password)) {}

  // The dialog the job reports to; set before Start.
  void SetDialog(HWND dialog) { m_dialog = dialog; }

  int Run() override;
  void OnFinished() override;

  // 1 when the password did not match; read after the dialog has closed.
  int WrongPassword = 0;

 private:
  std::string m_password;
  HWND m_dialog = nullptr;
};
