// A worker whose job throws ends with the failure code, and its OnFinished
// still runs (so its dialog still closes).
#include <gtest/gtest.h>

#include <stdexcept>

#include "ExceptionBarrier.h"
#include "WorkerThread.h"

namespace {

class CThrowingWorker : public CWorkerThread {
 public:
  bool throwInRun = false;
  bool throwInFinished = false;
  bool finished = false;

  int Run() override {
    if (throwInRun) throw std::runtime_error("job failed");
    return 7;
  }
  void OnFinished() override {
    finished = true;
    if (throwInFinished) throw std::runtime_error("finishing failed");
  }
};

DWORD RunToEnd(CThrowingWorker& worker) {
  const HANDLE thread = worker.Start("test", false);
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  return code;
}

TEST(WorkerBarrier, ExitCodeAndOnFinishedWhateverThrows) {
  struct Case {
    bool inRun, inFinished;
    DWORD exitCode;
  };
  for (const Case c : {Case{false, false, 7}, Case{true, false, kEscapedExceptionExitCode},
                       Case{false, true, 7}, Case{true, true, kEscapedExceptionExitCode}}) {
    SCOPED_TRACE(testing::Message() << "throw in Run " << c.inRun << ", in OnFinished " << c.inFinished);
    CThrowingWorker worker;
    worker.throwInRun = c.inRun;
    worker.throwInFinished = c.inFinished;
    EXPECT_EQ(RunToEnd(worker), c.exitCode);
    EXPECT_TRUE(worker.finished);
  }
}

TEST(WorkerBarrier, CallGuardedHandsBackTheFallback) {
  EXPECT_EQ(CallGuarded("test", -1, [] { return 3; }), 3);
  EXPECT_EQ(CallGuarded("test", -1, []() -> int { throw std::logic_error("x"); }), -1);
  EXPECT_EQ(CallGuarded("test", -2, []() -> int { throw 42; }), -2);
}

}  // namespace
