// Base of the worker that runs a job while a modal progress dialog keeps the
// user interface alive. Run and OnFinished execute on the worker thread; every
// other operation belongs to the user-interface thread.
//
// Two ways to hold the job while the dialog asks whether to cancel:
// - Suspend/Resume freeze the thread wherever it is. That can be inside the
//   heap or the window manager, holding a lock the question itself needs.
// - Pause/Unpause hold the job at its next SafePoint, a place the job chose
//   where it holds nothing. The user sees the same: the job stops until the
//   question is answered and then goes on, or ends when cancel was confirmed.
#pragma once

#include <windows.h>

#include <atomic>

#include "CancelControl.h"

class CWorkerThread : public ICancelControl {
 public:
  CWorkerThread();
  // Closes the handle only; the thread is not waited for. The object must
  // outlive Run and OnFinished: a dialog that ends on OnFinished's close
  // message may go away while the thread is leaving, never before.
  virtual ~CWorkerThread();
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;

  // The job body; its result becomes the thread's exit code.
  virtual int Run();
  // Called on the worker thread right after Run returns.
  virtual void OnFinished();

  // Creates the thread unless one exists (then returns its handle); always
  // clears the cancel flag. The name is a label only.
  HANDLE Start(const char* threadName, bool createSuspended);
  // Previous suspend count; 0 without a thread.
  DWORD Suspend();
  DWORD Resume();
  // Waits for the thread's end while dispatching the calling thread's messages.
  void WaitPumping();
  // 0 without a handle, else the result of closing it.
  BOOL Close();

  // Holds the job at its next SafePoint; returns the previous pause count
  // (0 without a thread). A confirmed cancel also lets the job go on.
  DWORD Pause();
  DWORD Unpause();
  // Called by the job where it may be held: waits while paused and not
  // cancelled, and returns true when the job should go on.
  bool SafePoint() override;

  bool IsCancelled() const override { return m_cancel.load() != 0; }
  // Also releases a job held at a SafePoint, so that it can notice the cancel.
  void SetCancel();

  HANDLE Handle() const { return m_thread; }
  DWORD ThreadId() const { return m_threadId; }

 private:
  static unsigned __stdcall ThreadEntry(void* self);

  DWORD m_threadId = 0;
  HANDLE m_thread = nullptr;
  // Written by one thread and polled by the other: atomic so that the job's
  // loop cannot keep a stale copy.
  std::atomic<unsigned char> m_cancel{0};

  SRWLOCK m_pauseLock = SRWLOCK_INIT;
  CONDITION_VARIABLE m_pauseChanged = CONDITION_VARIABLE_INIT;
  DWORD m_pauseCount = 0;
};

// Waits for `handle` in 30-millisecond slices, dispatching at most one message
// of the calling thread after each slice. Ends when the handle is signalled or
// the wait fails (an invalid handle), never loops on a failed wait. A WM_QUIT
// taken off the queue meanwhile is posted again for the caller's loop.
void WaitPumpingOn(HANDLE handle);
