#include "ExtractThread.h"

#include "PathBuffer.h"
#include "UnsealJob.h"

int CExtractThread::Run() {
  char program[kPathBufferSize] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  CDialogJobUser user = JobUser();
  CUnsealJob job(user, *this, program, m_password);
  job.Run();
  if (job.WrongPassword()) WrongPassword = 1;
  return 0;
}
