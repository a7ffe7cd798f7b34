// The progress dialog's worker: runs the unseal job and closes the dialog at its end.
#pragma once

#include <string>

#include "DialogWorkerThread.h"

class CExtractThread : public CDialogWorkerThread {
 public:
  explicit CExtractThread(std::string password) : m_password(std::move(password)) {}

  int Run() override;

  // 1 when the password did not match; read after the dialog has closed.
  int WrongPassword = 0;

 private:
  std::string m_password;
};
