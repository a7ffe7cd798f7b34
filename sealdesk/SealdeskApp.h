// The application object of Sealdesk: runs only beside the resident manager,
// one instance at a time, with its key files and its Unsealer container, when
// the product started it with a mode option; then runs the main window.
#pragma once

#include "UniqueHandle.h"
#include "WinApp.h"

class CSealdeskApp : public CWinApp {
 public:
  static constexpr const char* kManagerKey = "SOFTWARE\\QRM\\Tessaly\\MainManager";
  static constexpr const char* kManagerMutexName = "TSCryptMutexObject";
  static constexpr const char* kInstanceMutexName = "MUTEX_SEALDESK";

 protected:
  bool InitInstance() override;
  int ExitInstance() override;

 private:
  // Held from the instance check to the program's end; empty when this
  // process never created it.
  CHeldMutex m_instanceMutex;
};
