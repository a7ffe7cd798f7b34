// CUniqueHandle: each policy closes exactly what it holds, once, on every path.
#include "UniqueHandle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

HANDLE NewEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

TEST(UniqueHandle, ClosesOnDestructionAndReset) {
  HANDLE raw = NewEvent();
  ASSERT_NE(raw, nullptr);
  {
    const CKernelHandle held(raw);
    EXPECT_TRUE(held.IsValid());
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));

  HANDLE first = NewEvent(), second = NewEvent();
  CKernelHandle held(first);
  held.Reset(second);
  EXPECT_FALSE(IsOpen(first));
  EXPECT_TRUE(IsOpen(second));
  held.Reset();
  EXPECT_FALSE(IsOpen(second));
  EXPECT_FALSE(held.IsValid());
}

TEST(UniqueHandle, MoveHandsOverAndReleaseGivesUp) {
  HANDLE raw = NewEvent();
  CKernelHandle from(raw);
  CKernelHandle to(std::move(from));
  EXPECT_FALSE(from.IsValid());
  EXPECT_EQ(to.Get(), raw);

  HANDLE other = NewEvent();
  CKernelHandle assigned(other);
  assigned = std::move(to);  // closes what it held before
  EXPECT_FALSE(IsOpen(other));
  EXPECT_EQ(assigned.Get(), raw);

  HANDLE released = assigned.Release();
  EXPECT_FALSE(assigned.IsValid());
  EXPECT_TRUE(IsOpen(released));
  CloseHandle(released);
}

TEST(UniqueHandle, FailureValuesHoldNothing) {
  const CFileHandle file(CreateFileA("Z:\\no such folder\\no such file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                     nullptr));
  EXPECT_FALSE(file);
  WIN32_FIND_DATAA found;
  const CFindHandle search(FindFirstFileA("Z:\\no such folder\\*", &found));
  EXPECT_FALSE(search);
  const CKernelHandle none;
  EXPECT_FALSE(none);
}

TEST(UniqueHandle, FindHandleIsClosedWithFindClose) {
  char folder[MAX_PATH] = {};
  ASSERT_GT(GetTempPathA(sizeof folder, folder), 0u);
  WIN32_FIND_DATAA found;
  HANDLE raw = INVALID_HANDLE_VALUE;
  {
    const CFindHandle search(FindFirstFileA((std::string(folder) + "*").c_str(), &found));
    ASSERT_TRUE(search);
    raw = search.Get();
    EXPECT_TRUE(FindNextFileA(raw, &found) || GetLastError() == ERROR_NO_MORE_FILES);
  }
  EXPECT_FALSE(FindNextFileA(raw, &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A held mutex is released before it is closed: another thread can take it at
// once. A close alone would leave it owned until this thread ends.
TEST(UniqueHandle, HeldMutexIsReleasedThenClosed) {
  const std::string name = "tess-unique-handle-test-" + std::to_string(GetCurrentProcessId());
  HANDLE raw = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(raw, nullptr);
  const CKernelHandle other(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()));
  ASSERT_TRUE(other);
  { const CHeldMutex held(raw); }
  EXPECT_FALSE(IsOpen(raw));

  struct Probe {
    HANDLE mutex;
    DWORD result;
  } probe{other.Get(), WAIT_FAILED};
  const CKernelHandle thread(CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* probe = static_cast<Probe*>(p);
        probe->result = WaitForSingleObject(probe->mutex, 0);
        if (probe->result == WAIT_OBJECT_0) ReleaseMutex(probe->mutex);
        return 0;
      },
      &probe, 0, nullptr));
  ASSERT_TRUE(thread);
  ASSERT_EQ(WaitForSingleObject(thread.Get(), 10000), WAIT_OBJECT_0);
  EXPECT_EQ(probe.result, static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
