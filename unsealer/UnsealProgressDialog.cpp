#include "UnsealProgressDialog.h"

#include "Resources.h"

CUnsealProgressDialog::~CUnsealProgressDialog() {
  if (HANDLE thread = m_worker.Handle()) WaitForSingleObject(thread, INFINITE);
}

BOOL CUnsealProgressDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_worker.SetDialog(m_hWnd);
  m_worker.Start("FileExtratingThread", false);
  return TRUE;
}

void CUnsealProgressDialog::OnCancel() {
  if (m_worker.Handle() && !m_worker.IsCancelled()) {
    // While the password is checked and the cabinet decrypted the job cannot
    // be cancelled: Escape and Close are ignored like the disabled button.
    if (!IsWindowEnabled(Item(IDCANCEL))) return;
    // On this thread the request runs directly.
    CDialogJobUser user(m_hWnd, IDC_STEP_TEXT, IDC_PROGRESS);
    user.EnableCancel(false);
    // Hold the job at its next safe point while the user decides.
    m_worker.Pause();
    const bool stop = ::ShowMessage(m_hWnd, IDS_CANCEL_QUESTION, IDS_CAPTION, MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (!stop) {
      m_worker.Unpause();
      user.EnableCancel(true);
      return;
    }
    m_worker.SetCancel();
    m_worker.Unpause();
    m_worker.WaitPumping();
    m_worker.Close();
  }
  EndDialog(IDCANCEL);
}
