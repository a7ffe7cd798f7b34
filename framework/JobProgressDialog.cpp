#include "JobProgressDialog.h"

#include "Resources.h"

BOOL CJobProgressDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_worker.SetDialog(m_hWnd, m_ids.stepText, m_ids.progress);
  m_worker.Start(m_threadName, false);
  return TRUE;
}

void CJobProgressDialog::EnableCancel(bool enable) const {
  CWindow(Item(IDCANCEL)).Enable(enable);
  EnableCloseItem(enable);
}

void CJobProgressDialog::OnCancel() {
  if (m_worker.Handle() && !m_worker.IsCancelled()) {
    if (!CWindow(Item(IDCANCEL)).IsEnabled()) return;
    EnableCancel(false);
    // Hold the job at its next safe point while the user decides.
    m_worker.Pause();
    const bool stop = ShowMessage(m_hWnd, m_ids.cancelQuestion, m_ids.caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (!stop) {
      m_worker.Unpause();
      EnableCancel(true);
      return;
    }
    m_worker.SetCancel();
    m_worker.Unpause();
    m_worker.WaitPumping();
    m_worker.Close();
  }
  EndDialog(IDCANCEL);
}

void CJobProgressDialog::OnWindowGone() {
  CDialog::OnWindowGone();
  if (HANDLE thread = m_worker.Handle()) WaitForSingleObject(thread, INFINITE);
}
