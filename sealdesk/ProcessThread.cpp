#include "ProcessThread.h"

int CProcessThread::Run() {
  CDialogJobUser user = JobUser();
  CProcessJob(user, *this, m_request).Run();
  return 0;
}
