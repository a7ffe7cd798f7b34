#include "UnsealerApp.h"

#include "PasswordDialog.h"
#include "PayloadFile.h"
#include "Resources.h"
#include "resource.h"

bool CUnsealerApp::InitInstance() {
  if (HANDLE running = OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutexName)) {
    CloseHandle(running);
    ShowMessage(nullptr, IDS_ALREADY_RUNNING, IDS_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_instanceMutex = CreateMutexA(nullptr, TRUE, kInstanceMutexName);

  if (!CPayloadFile().HasPayload()) {
    ShowMessage(nullptr, IDS_NO_PAYLOAD, IDS_CAPTION, MB_OK | MB_ICONSTOP);
    return false;
  }

  CPasswordDialog dialog;
  dialog.DoModal();
  return false;
}

int CUnsealerApp::ExitInstance() {
  if (m_instanceMutex) {
    ReleaseMutex(m_instanceMutex);
    CloseHandle(m_instanceMutex);
    m_instanceMutex = nullptr;
  }
  return CWinApp::ExitInstance();
}
