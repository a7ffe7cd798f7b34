// The application object of Unsealer: one instance at a time, and only on a
// program file that carries its payload.
#pragma once

#include "UniqueHandle.h"
#include "WinApp.h"

class CUnsealerApp : public CWinApp {
 public:
  static constexpr const char* kInstanceMutexName = "MUTEX_UNSEALER";

 protected:
  bool InitInstance() override;
  int ExitInstance() override;

 private:
  // Held from the first check to the program's end.
  CHeldMutex m_instanceMutex;
};
