#include "ProcessThread.h"

#include "SecureWipe.h"

int CProcessThread::Run() {
  CDialogJobUser user = JobUser();
  CProcessJob(user, *this, m_request).Run();
  // The job has wiped its own copy; this one is not needed any more either.
  Z4UD::SecureWipe(&m_request.password[0], m_request.password.size());
  m_request.password.clear();
  return 0;
}
