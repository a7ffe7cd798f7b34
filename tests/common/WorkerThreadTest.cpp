// CWorkerThread under Windows (Wine). Waits are bounded so that a fault shows
// as a failure instead of a hung test; no assertion depends on how long
// correct code takes.
#include "WorkerThread.h"

#include "UniqueHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr DWORD kLongEnough = 10000;  // far beyond anything a correct run needs

class CEvent {
 public:
  CEvent() : m_handle(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  void Set() { SetEvent(m_handle.Get()); }
  bool WaitBounded() { return WaitForSingleObject(m_handle.Get(), kLongEnough) == WAIT_OBJECT_0; }
  HANDLE Get() const { return m_handle.Get(); }

 private:
  CKernelHandle m_handle;
};

bool Ended(HANDLE thread) { return WaitForSingleObject(thread, kLongEnough) == WAIT_OBJECT_0; }

DWORD ExitCode(HANDLE thread) {
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  return code;
}

// Runs `call` on a helper thread and reports whether it returned in time; a
// call that never returns is left behind rather than hanging the test.
bool ReturnsInTime(std::function<void()> call) {
  auto* owned = new std::function<void()>(std::move(call));
  const CKernelHandle helper(CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(p));
        (*f)();
        return 0;
      },
      owned, 0, nullptr));
  if (!helper) {
    delete owned;
    return false;
  }
  return Ended(helper.Get());
}

// Records what happened on which thread, in which order.
class CTestWorker : public CWorkerThread {
 public:
  explicit CTestWorker(std::function<int(CTestWorker&)> body = nullptr) : m_body(std::move(body)) {}

  int Run() override {
    ++m_runs;
    const int result = m_body ? m_body(*this) : 0;
    m_runEnded = ++m_step;
    return result;
  }
  void OnFinished() override {
    m_finishedOn = GetCurrentThreadId();
    m_finished = ++m_step;
  }

  std::atomic<int> m_runs{0};
  std::atomic<int> m_step{0};
  std::atomic<int> m_runEnded{0};
  std::atomic<int> m_finished{0};
  std::atomic<DWORD> m_finishedOn{0};

 private:
  std::function<int(CTestWorker&)> m_body;
};

TEST(WorkerThread, NeverStartedObjectAnswersAtOnce) {
  CTestWorker worker;
  EXPECT_EQ(worker.Handle(), nullptr);
  EXPECT_EQ(worker.ThreadId(), 0u);
  EXPECT_FALSE(worker.IsCancelled());
  const std::vector<std::pair<const char*, std::function<DWORD()>>> calls = {
      {"Suspend", [&] { return worker.Suspend(); }},
      {"Resume", [&] { return worker.Resume(); }},
      {"Pause", [&] { return worker.Pause(); }},
      {"Unpause", [&] { return worker.Unpause(); }},
      {"Close", [&] { return static_cast<DWORD>(worker.Close()); }},
  };
  for (const auto& [what, call] : calls) EXPECT_EQ(call(), 0u) << what;
  EXPECT_TRUE(ReturnsInTime([&] { worker.WaitPumping(); }));
  EXPECT_TRUE(worker.SafePoint());
  EXPECT_EQ(worker.m_runs, 0);
}

TEST(WorkerThread, ExitCodeIsRunsResultAndOnFinishedFollowsRun) {
  struct Case {
    const char* what;
    int result;
    bool cancelFirst;  // Run returns early when it finds the cancel flag set
  };
  const Case cases[] = {
      {"zero", 0, false},
      {"one", 1, false},
      {"other value", 42, false},
      {"negative", -7, false},
      {"early return", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> reachedEnd{false};
    CTestWorker worker([&](CTestWorker& self) {
      if (self.IsCancelled()) return c.result;
      reachedEnd = true;
      return c.result;
    });
    const HANDLE thread = worker.Start("TestThread", true);
    ASSERT_NE(thread, nullptr);
    if (c.cancelFirst) worker.SetCancel();
    EXPECT_EQ(worker.Resume(), 1u);
    ASSERT_TRUE(Ended(thread));
    EXPECT_EQ(ExitCode(thread), static_cast<DWORD>(c.result));
    EXPECT_EQ(reachedEnd, !c.cancelFirst);
    EXPECT_EQ(worker.m_runs, 1);
    EXPECT_GT(worker.m_finished, worker.m_runEnded);
    EXPECT_EQ(worker.m_finishedOn, worker.ThreadId());
    EXPECT_NE(worker.ThreadId(), GetCurrentThreadId());
  }
}

TEST(WorkerThread, StartTwiceStartsOneJobAndClearsTheCancelFlag) {
  CTestWorker worker;
  const HANDLE first = worker.Start("TestThread", true);
  ASSERT_NE(first, nullptr);
  worker.SetCancel();
  EXPECT_EQ(worker.Start("TestThread", false), first);
  EXPECT_FALSE(worker.IsCancelled());
  EXPECT_EQ(worker.Resume(), 1u);  // the second Start did not resume it either
  ASSERT_TRUE(Ended(first));

  // Ended but not closed: still no second thread.
  worker.SetCancel();
  EXPECT_EQ(worker.Start("TestThread", false), first);
  EXPECT_FALSE(worker.IsCancelled());
  EXPECT_EQ(worker.m_runs, 1);

  EXPECT_NE(worker.Close(), 0);
  EXPECT_EQ(worker.Handle(), nullptr);
  EXPECT_EQ(worker.Close(), 0);
}

TEST(WorkerThread, SuspendAndResumeReturnThePreviousCount) {
  CEvent running;
  CTestWorker worker([&](CTestWorker& self) {
    running.Set();
    while (!self.IsCancelled()) Sleep(1);  // polls the flag like a job between files
    return 5;
  });
  const HANDLE thread = worker.Start("TestThread", false);
  ASSERT_TRUE(running.WaitBounded());
  const DWORD expected[] = {0, 1};
  for (DWORD count : expected) EXPECT_EQ(worker.Suspend(), count);
  for (DWORD count : {2u, 1u}) EXPECT_EQ(worker.Resume(), count);
  worker.SetCancel();
  ASSERT_TRUE(Ended(thread));
  EXPECT_EQ(ExitCode(thread), 5u);
}

// A message-only window of the test's thread that answers what the worker sends.
constexpr UINT kPosted = WM_APP;
constexpr UINT kSent = WM_APP + 1;
constexpr LRESULT kSentAnswer = 7;

struct WindowLog {
  std::atomic<int> posted{0};
  std::atomic<DWORD> handledOn{0};
  HANDLE postedHandled = nullptr;
};
WindowLog g_log;

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPosted || message == kSent) {
    g_log.handledOn = GetCurrentThreadId();
    if (message == kSent) return kSentAnswer;
    ++g_log.posted;
    SetEvent(g_log.postedHandled);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class WaitPumpingTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TessWaitPumpingTest";
    RegisterClassA(&windowClass);
    m_window = CreateWindowA("TessWaitPumpingTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(m_window, nullptr);
    g_log.posted = 0;
    g_log.handledOn = 0;
    g_log.postedHandled = m_postedHandled.Get();
  }
  void TearDown() override {
    DestroyWindow(m_window);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  HWND m_window = nullptr;
  CEvent m_postedHandled;
};

TEST_F(WaitPumpingTest, DispatchesTheCallingThreadsMessagesWhileWaiting) {
  struct Case {
    const char* what;
    bool send;       // send rather than post
    bool quitFirst;  // a quit request is waiting before the wait starts
  };
  const Case cases[] = {
      {"posted message", false, false},
      {"sent message", true, false},
      {"sent message with a quit request waiting", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HWND window = m_window;
    ResetEvent(m_postedHandled.Get());
    CTestWorker worker([&](CTestWorker&) {
      if (c.send) {
        DWORD_PTR answer = 0;
        const LRESULT ok = SendMessageTimeoutA(window, kSent, 0, 0, SMTO_NORMAL, kLongEnough, &answer);
        return ok && answer == static_cast<DWORD_PTR>(kSentAnswer) ? 1 : 0;
      }
      PostMessageA(window, kPosted, 0, 0);
      return WaitForSingleObject(g_log.postedHandled, kLongEnough) == WAIT_OBJECT_0 ? 1 : 0;
    });
    if (c.quitFirst) PostQuitMessage(9);
    const HANDLE thread = worker.Start("TestThread", false);
    ASSERT_NE(thread, nullptr);
    worker.WaitPumping();
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(thread), 1u);
    EXPECT_EQ(g_log.handledOn, GetCurrentThreadId());
    if (c.quitFirst) {
      // The quit request is still there for the caller's own loop.
      MSG message;
      ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
      EXPECT_EQ(message.wParam, 9u);
    }
  }
}

TEST(WorkerThread, FailedWaitEndsWaitPumping) {
  // Never a valid handle value (handles are multiples of four).
  const HANDLE invalid = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x7FFFFFF1));
  EXPECT_TRUE(ReturnsInTime([invalid] { WaitPumpingOn(invalid); }));
}

TEST(WorkerThread, DestroyingTheObjectClosesOnlyTheHandle) {
  // The usual case: the dialog closes on OnFinished's message and destroys its
  // worker while the thread is still leaving OnFinished.
  CEvent finishing, release;
  class CLingeringWorker : public CWorkerThread {
   public:
    CLingeringWorker(CEvent& finishing, CEvent& release) : m_finishing(finishing), m_release(release) {}
    int Run() override { return 11; }
    void OnFinished() override {
      CEvent& release = m_release;  // the object may be gone once finishing is set
      m_finishing.Set();
      WaitForSingleObject(release.Get(), kLongEnough);
    }

   private:
    CEvent& m_finishing;
    CEvent& m_release;
  };

  auto* worker = new CLingeringWorker(finishing, release);
  ASSERT_NE(worker->Start("TestThread", false), nullptr);
  ASSERT_TRUE(finishing.WaitBounded());
  HANDLE duplicate = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), worker->Handle(), GetCurrentProcess(), &duplicate, SYNCHRONIZE |
                              THREAD_QUERY_INFORMATION, FALSE, 0));
  const CKernelHandle observer(duplicate);
  const HANDLE own = worker->Handle();
  delete worker;

  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(own, &flags));          // closed
  EXPECT_EQ(WaitForSingleObject(observer.Get(), 0), WAIT_TIMEOUT);  // and not waited for
  release.Set();
  ASSERT_TRUE(Ended(observer.Get()));
  EXPECT_EQ(ExitCode(observer.Get()), 11u);
}

// The safe-point pause: the job stops at the SafePoint it reaches while paused.
class SafePointTest : public testing::Test {
 protected:
  // Starts a job that signals m_atPoint, waits for m_go, then calls SafePoint.
  void StartJob() {
    m_worker = std::make_unique<CTestWorker>([this](CTestWorker& self) {
      m_atPoint.Set();
      if (!m_go.WaitBounded()) return 0;
      const bool goOn = self.SafePoint();
      m_sawUnpaused = m_unpaused.load();
      return goOn ? 1 : 2;
    });
    m_thread = m_worker->Start("TestThread", false);
    ASSERT_NE(m_thread, nullptr);
    ASSERT_TRUE(m_atPoint.WaitBounded());
  }
  // A held job does not end; a correct one never does within the bound.
  bool StaysHeld() { return WaitForSingleObject(m_thread, 200) == WAIT_TIMEOUT; }

  CEvent m_atPoint, m_go;
  std::atomic<bool> m_unpaused{false};
  std::atomic<bool> m_sawUnpaused{false};
  std::unique_ptr<CTestWorker> m_worker;
  HANDLE m_thread = nullptr;
};

TEST_F(SafePointTest, PausedJobWaitsAtItsSafePointUntilUnpaused) {
  StartJob();
  EXPECT_EQ(m_worker->Pause(), 0u);
  m_go.Set();
  EXPECT_TRUE(StaysHeld());
  m_unpaused = true;
  EXPECT_EQ(m_worker->Unpause(), 1u);
  ASSERT_TRUE(Ended(m_thread));
  EXPECT_EQ(ExitCode(m_thread), 1u);
  EXPECT_TRUE(m_sawUnpaused);
}

TEST_F(SafePointTest, PausesNestLikeSuspendCounts) {
  StartJob();
  for (DWORD count : {0u, 1u}) EXPECT_EQ(m_worker->Pause(), count);
  m_go.Set();
  EXPECT_EQ(m_worker->Unpause(), 2u);
  EXPECT_TRUE(StaysHeld());  // one pause is still in force
  m_unpaused = true;
  EXPECT_EQ(m_worker->Unpause(), 1u);
  ASSERT_TRUE(Ended(m_thread));
  EXPECT_EQ(ExitCode(m_thread), 1u);
  EXPECT_EQ(m_worker->Unpause(), 0u);  // not paused any more
}

TEST_F(SafePointTest, ConfirmedCancelReleasesAPausedJob) {
  // The dialog's Yes: set the flag while still paused, then wait pumping.
  StartJob();
  EXPECT_EQ(m_worker->Pause(), 0u);
  m_go.Set();
  m_worker->SetCancel();
  ASSERT_TRUE(Ended(m_thread));
  m_worker->WaitPumping();
  EXPECT_EQ(ExitCode(m_thread), 2u);
  EXPECT_EQ(m_worker->m_runs, 1);
  EXPECT_GT(m_worker->m_finished, 0);
}

}  // namespace
