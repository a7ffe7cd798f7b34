// Threads, a mutex, a lock and a condition variable for code that also builds
// natively: the standard ones there, the system's own on Windows. MinGW's
// standard ones go through winpthreads and bring libstdc++'s thread and
// system_error code along: 13 KB of every self-decrypting file (Unsealer runs
// the chunk loop). Only the members the chunk loop uses, with standard names.
#pragma once

#if defined(_WIN32)

#include <windows.h>
#include <process.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "UniqueHandle.h"

class CMutex {
 public:
  CMutex() = default;
  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;

  void lock() { AcquireSRWLockExclusive(&m_lock); }
  void unlock() { ReleaseSRWLockExclusive(&m_lock); }
  SRWLOCK* native_handle() { return &m_lock; }

 private:
  SRWLOCK m_lock = SRWLOCK_INIT;
};

// Holds the mutex from construction; may let go of it and take it again.
class CUniqueLock {
 public:
  explicit CUniqueLock(CMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
  ~CUniqueLock() {
    if (m_owned) m_mutex.unlock();
  }
  CUniqueLock(const CUniqueLock&) = delete;
  CUniqueLock& operator=(const CUniqueLock&) = delete;

  void lock() {
    m_mutex.lock();
    m_owned = true;
  }
  void unlock() {
    m_owned = false;
    m_mutex.unlock();
  }
  CMutex* mutex() const { return &m_mutex; }

 private:
  CMutex& m_mutex;
  bool m_owned = true;
};

class CLockGuard {
 public:
  explicit CLockGuard(CMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
  ~CLockGuard() { m_mutex.unlock(); }
  CLockGuard(const CLockGuard&) = delete;
  CLockGuard& operator=(const CLockGuard&) = delete;

 private:
  CMutex& m_mutex;
};

class CConditionVariable {
 public:
  CConditionVariable() = default;
  CConditionVariable(const CConditionVariable&) = delete;
  CConditionVariable& operator=(const CConditionVariable&) = delete;

  // Waits, with the lock held, until `ready()` is true.
  template <class Predicate>
  void wait(CUniqueLock& lock, Predicate ready) {
    while (!ready()) SleepConditionVariableSRW(&m_condition, lock.mutex()->native_handle(), INFINITE, 0);
  }
  void notify_all() { WakeAllConditionVariable(&m_condition); }

 private:
  CONDITION_VARIABLE m_condition = CONDITION_VARIABLE_INIT;
};

// Runs `body` on a thread of its own; join() before destruction. Throws
// std::runtime_error when the thread cannot be started.
class CThread {
 public:
  explicit CThread(std::function<void()> body) : m_body(std::make_unique<std::function<void()>>(std::move(body))) {
    m_handle.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CThread::Main, m_body.get(), 0, nullptr)));
    if (!m_handle) throw std::runtime_error("thread not started");
  }
  CThread(CThread&&) noexcept = default;
  CThread& operator=(CThread&&) noexcept = default;

  void join() {
    WaitForSingleObject(m_handle.Get(), INFINITE);
    m_handle.Reset();
  }

 private:
  // An exception escaping the body ends the program, as with std::thread.
  static unsigned __stdcall Main(void* body) noexcept {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
  }

  std::unique_ptr<std::function<void()>> m_body;
  CKernelHandle m_handle;
};

#else

#include <condition_variable>
#include <mutex>
#include <thread>

using CMutex = std::mutex;
using CUniqueLock = std::unique_lock<std::mutex>;
using CLockGuard = std::lock_guard<std::mutex>;
using CConditionVariable = std::condition_variable;
using CThread = std::thread;

#endif
