#include "ExtractThread.h"

#include "PathBuffer.h"
#include "UnsealJob.h"
#include "resource.h"

int CExtractThread::Run() {
  char program[kPathBufferSize] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  CDialogJobUser user(m_dialog, IDC_STEP_TEXT, IDC_PROGRESS);
  CUnsealJob job(user, *this, program, m_password);
  job.Run();
  if (job.WrongPassword()) WrongPassword = 1;
  return 0;
}

void CExtractThread::OnFinished() {
  // The flag tells the dialog's cancel handling that nothing is left to stop.
  SetCancel();
  CDialogJobUser(m_dialog, IDC_STEP_TEXT, IDC_PROGRESS).EnableCancel(true);
  PostMessageA(m_dialog, WM_CLOSE, 0, 0);
}
