// One owner type for every Windows handle that must be closed: a movable,
// non-copyable holder over a close policy, so that "closed on every return
// path" holds by construction.
//
//   CFileHandle file(CreateFileA(...));
//   if (!file) return false;
//   ReadFile(file.Get(), ...);
//
// A policy names the value that means "nothing held" and how to let go:
//
//   struct SomePolicy {
//     static HANDLE Invalid() noexcept;   // the empty value
//     static void Close(HANDLE) noexcept; // called once for a held value
//   };
#pragma once

#include <windows.h>

#include <utility>

template <class Policy>
class CUniqueHandle {
 public:
  CUniqueHandle() noexcept : m_handle(Policy::Invalid()) {}
  explicit CUniqueHandle(HANDLE handle) noexcept : m_handle(handle) {}
  ~CUniqueHandle() { Reset(); }

  CUniqueHandle(const CUniqueHandle&) = delete;
  CUniqueHandle& operator=(const CUniqueHandle&) = delete;
  CUniqueHandle(CUniqueHandle&& other) noexcept : m_handle(other.Release()) {}
  CUniqueHandle& operator=(CUniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  HANDLE Get() const noexcept { return m_handle; }
  bool IsValid() const noexcept { return m_handle != Policy::Invalid(); }
  explicit operator bool() const noexcept { return IsValid(); }

  // Lets go of the held handle (if any) and holds `handle` instead.
  void Reset(HANDLE handle = Policy::Invalid()) noexcept {
    const HANDLE previous = std::exchange(m_handle, handle);
    if (previous != Policy::Invalid()) Policy::Close(previous);
  }
  // Gives the handle up without closing it.
  HANDLE Release() noexcept { return std::exchange(m_handle, Policy::Invalid()); }

 private:
  HANDLE m_handle;
};

namespace handle_policy {

// CreateFileA and FindFirstFileA report failure as INVALID_HANDLE_VALUE.
struct File {
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) noexcept { CloseHandle(handle); }
};

// Threads, processes, events, mutexes and snapshots-by-null report failure as null.
struct Kernel {
  static HANDLE Invalid() noexcept { return nullptr; }
  static void Close(HANDLE handle) noexcept { CloseHandle(handle); }
};

struct Find {
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) noexcept { FindClose(handle); }
};

// A mutex this thread owns: released, then closed.
struct HeldMutex {
  static HANDLE Invalid() noexcept { return nullptr; }
  static void Close(HANDLE handle) noexcept {
    ReleaseMutex(handle);
    CloseHandle(handle);
  }
};

}  // namespace handle_policy

// A file, or anything else whose failure value is INVALID_HANDLE_VALUE
// (CreateFileA, CreateToolhelp32Snapshot).
using CFileHandle = CUniqueHandle<handle_policy::File>;
// Threads, processes, events and mutexes (failure value null).
using CKernelHandle = CUniqueHandle<handle_policy::Kernel>;
// A FindFirstFileA search.
using CFindHandle = CUniqueHandle<handle_policy::Find>;
// A mutex created initially owned or acquired by a wait.
using CHeldMutex = CUniqueHandle<handle_policy::HeldMutex>;
