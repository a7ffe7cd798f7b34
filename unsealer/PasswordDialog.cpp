#include "PasswordDialog.h"

#include "AboutDialog.h"
#include "Controls.h"
#include "Resources.h"
#include "UniqueHandle.h"
#include "UnsealProgressDialog.h"

CPasswordDialog::CPasswordDialog()
    : CDialog(IDD_PASSWORD), m_icon(LoadAppIcon(IDR_MAINFRAME, false)), m_smallIcon(LoadAppIcon(IDR_MAINFRAME, true)) {}

BOOL CPasswordDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  AppendSystemMenuItem(m_hWnd, IDM_ABOUTBOX, IDS_ABOUTBOX);
  SetIcon(m_icon, true);
  SetIcon(m_smallIcon, false);
  return TRUE;  // focus goes to the first control, the password edit
}

bool CPasswordDialog::OnSysCommand(UINT command) {
  if ((command & 0xFFF0) != IDM_ABOUTBOX) return false;
  CAboutDialog().DoModal(m_hWnd);
  return true;
}

bool CPasswordDialog::OnPaint() {
  if (!IsIconic(m_hWnd)) return false;
  DrawMinimizedIcon(m_hWnd, m_icon);
  return true;
}

void CPasswordDialog::OnRun() {
  if (ItemText(IDC_PASSWORD).empty()) {
    ShowMessage(m_hWnd, IDS_NO_PASSWORD, IDS_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  RunUnsealJob(ItemText(IDC_PASSWORD));
}

void CPasswordDialog::RunUnsealJob(const std::string& password) {
  ShowWindow(m_hWnd, SW_HIDE);
  // Tells Sealdesk that a self-decrypting file is being processed; held only
  // when nobody else holds it, and never waited for.
  CHeldMutex busy;
  if (!CKernelHandle(OpenMutexA(SYNCHRONIZE, FALSE, kSelfDecryptMutexName)))
    busy.Reset(CreateMutexA(nullptr, TRUE, kSelfDecryptMutexName));

  bool wrongPassword = false;
  {
    CUnsealProgressDialog progress(password);
    progress.DoModal();
    wrongPassword = progress.WrongPassword();
  }

  busy.Reset();
  if (wrongPassword) {
    ShowAgainForRetry();
  } else {
    PostMessage(WM_CLOSE);
  }
}

void CPasswordDialog::ShowAgainForRetry() {
  Show(true);
  SetForegroundWindow(m_hWnd);
  const CEdit password(Item(IDC_PASSWORD));
  SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(password.Handle()), TRUE);
  password.SelectAll();
}
