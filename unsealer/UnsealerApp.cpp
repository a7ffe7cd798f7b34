#include "UnsealerApp.h"

#include "PasswordDialog.h"
#include "PayloadFile.h"
#include "Resources.h"
#include "resource.h"

bool CUnsealerApp::InitInstance() {
  if (CKernelHandle(OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutexName))) {
    ShowMessage(nullptr, IDS_ALREADY_RUNNING, IDS_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_instanceMutex.Reset(CreateMutexA(nullptr, TRUE, kInstanceMutexName));

  if (!CPayloadFile().HasPayload()) {
    ShowMessage(nullptr, IDS_NO_PAYLOAD, IDS_CAPTION, MB_OK | MB_ICONSTOP);
    return false;
  }

  CPasswordDialog dialog;
  dialog.DoModal();
  return false;
}

int CUnsealerApp::ExitInstance() {
  m_instanceMutex.Reset();
  return CWinApp::ExitInstance();
}
