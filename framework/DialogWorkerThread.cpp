#include "DialogWorkerThread.h"

void CDialogWorkerThread::OnFinished() {
  SetCancel();
  JobUser().EnableCancel(true);
  PostMessageA(m_dialog, WM_CLOSE, 0, 0);
}
