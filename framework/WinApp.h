// The application object: InitInstance / ExitInstance around the program's life.
#pragma once

#include <windows.h>

class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Called from WinMain: InitInstance, the message loop when it returned true,
  // and ExitInstance on every end. Returns the process exit code.
  int Run(HINSTANCE instance);

  static CWinApp* Current() { return s_current; }
  HINSTANCE Instance() const { return m_instance; }

 protected:
  // Return true to enter the message loop, false to end the program.
  virtual bool InitInstance() = 0;
  virtual int ExitInstance() { return m_exitCode; }

  int m_exitCode = 0;

 private:
  HINSTANCE m_instance = nullptr;
  static CWinApp* s_current;
};

// The module whose resources the framework loads (the running program).
HINSTANCE ResourceInstance();
