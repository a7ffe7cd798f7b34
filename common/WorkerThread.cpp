#include "WorkerThread.h"

#include <process.h>

#include "ExceptionBarrier.h"

namespace {

constexpr DWORD kWaitSliceMilliseconds = 30;

// Exclusive hold of an SRW lock for one scope.
class CExclusiveLock {
 public:
  explicit CExclusiveLock(SRWLOCK& lock) : m_lock(lock) { AcquireSRWLockExclusive(&m_lock); }
  ~CExclusiveLock() { ReleaseSRWLockExclusive(&m_lock); }
  CExclusiveLock(const CExclusiveLock&) = delete;
  CExclusiveLock& operator=(const CExclusiveLock&) = delete;

 private:
  SRWLOCK& m_lock;
};

}  // namespace

void WaitPumpingOn(HANDLE handle) {
  bool quitSeen = false;
  WPARAM quitCode = 0;
  for (;;) {
    const DWORD waited = WaitForSingleObject(handle, kWaitSliceMilliseconds);
    if (waited != WAIT_TIMEOUT) break;  // ended, or the handle is no good
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quitSeen = true;
        quitCode = message.wParam;
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  // The quit request belongs to the loop that called us.
  if (quitSeen) PostQuitMessage(static_cast<int>(quitCode));
}

CWorkerThread::CWorkerThread() = default;

CWorkerThread::~CWorkerThread() { Close(); }

int CWorkerThread::Run() { return 0; }

void CWorkerThread::OnFinished() {}

unsigned __stdcall CWorkerThread::ThreadEntry(void* self) {
  auto* worker = static_cast<CWorkerThread*>(self);
  // No exception may unwind into the runtime's thread start: a job that
  // throws ends with a failure code, and OnFinished still closes its dialog.
  const unsigned result = CallGuarded("worker thread", kEscapedExceptionExitCode,
                                      [&] { return static_cast<unsigned>(worker->Run()); });
  CallGuarded("worker thread", 0, [&] {
    worker->OnFinished();
    return 0;
  });
  // The owner may destroy the object as soon as OnFinished has told it the
  // job is over, so nothing here touches it any more.
  return result;
}

HANDLE CWorkerThread::Start(const char* /*threadName*/, bool createSuspended) {
  m_cancel.store(0);
  if (m_thread) return m_thread;
  {
    // A fresh job starts unpaused; an earlier one still held is let go.
    CExclusiveLock lock(m_pauseLock);
    m_pauseCount = 0;
    WakeAllConditionVariable(&m_pauseChanged);
  }
  unsigned threadId = 0;
  const uintptr_t thread =
      _beginthreadex(nullptr, 0, &CWorkerThread::ThreadEntry, this, createSuspended ? CREATE_SUSPENDED : 0, &threadId);
  if (thread == 0) return nullptr;
  m_thread = reinterpret_cast<HANDLE>(thread);
  m_threadId = threadId;
  return m_thread;
}

DWORD CWorkerThread::Suspend() { return m_thread ? SuspendThread(m_thread) : 0; }

DWORD CWorkerThread::Resume() { return m_thread ? ResumeThread(m_thread) : 0; }

void CWorkerThread::WaitPumping() {
  if (m_thread) WaitPumpingOn(m_thread);
}

BOOL CWorkerThread::Close() {
  if (!m_thread) return 0;
  const BOOL closed = CloseHandle(m_thread);
  m_thread = nullptr;
  return closed;
}

DWORD CWorkerThread::Pause() {
  if (!m_thread) return 0;
  CExclusiveLock lock(m_pauseLock);
  return m_pauseCount++;
}

DWORD CWorkerThread::Unpause() {
  if (!m_thread) return 0;
  CExclusiveLock lock(m_pauseLock);
  const DWORD previous = m_pauseCount;
  if (m_pauseCount > 0 && --m_pauseCount == 0) WakeAllConditionVariable(&m_pauseChanged);
  return previous;
}

bool CWorkerThread::SafePoint() {
  {
    CExclusiveLock lock(m_pauseLock);
    while (m_pauseCount > 0 && !IsCancelled()) SleepConditionVariableSRW(&m_pauseChanged, &m_pauseLock, INFINITE, 0);
  }
  return !IsCancelled();
}

void CWorkerThread::SetCancel() {
  CExclusiveLock lock(m_pauseLock);  // so that a job about to sleep at a SafePoint sees it
  m_cancel.store(1);
  WakeAllConditionVariable(&m_pauseChanged);
}
