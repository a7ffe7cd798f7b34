#include "WinApp.h"

#include <commctrl.h>

CWinApp* CWinApp::s_current = nullptr;

CWinApp::CWinApp() { s_current = this; }

CWinApp::~CWinApp() {
  if (s_current == this) s_current = nullptr;
}

int CWinApp::Run(HINSTANCE instance) {
  m_instance = instance;
  // Progress bars and the other common controls used by our dialogs.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  if (InitInstance()) {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    m_exitCode = static_cast<int>(msg.wParam);
  }
  return ExitInstance();
}

HINSTANCE ResourceInstance() {
  return CWinApp::Current() ? CWinApp::Current()->Instance() : GetModuleHandleA(nullptr);
}
