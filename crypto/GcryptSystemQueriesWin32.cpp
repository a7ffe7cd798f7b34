#include "GcryptSystemQueries.h"

#include <cstring>

// The linker resolves these: __real___imp_GetProcAddress is the DLL's import
// slot for kernel32's GetProcAddress, and every reference to that slot inside
// the DLL is redirected to __wrap___imp_GetProcAddress (see the header). This
// file must not call GetProcAddress itself: that call would come back here.
extern "C" {
extern FARPROC(WINAPI* __real___imp_GetProcAddress)(HMODULE, LPCSTR);
}

namespace {

using QuerySystemInformation = LONG(WINAPI*)(ULONG kind, void* buffer, ULONG size, ULONG* returned);

constexpr ULONG kSystemHandleInformation = 16;
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr LONG kStatusInvalidInfoClass = static_cast<LONG>(0xC0000003);

QuerySystemInformation g_systemQuery = nullptr;  // written once, always with the same value

LONG WINAPI QueryWithoutHandleLists(ULONG kind, void* buffer, ULONG size, ULONG* returned) {
  if (kind == kSystemHandleInformation || kind == kSystemExtendedHandleInformation) return kStatusInvalidInfoClass;
  const auto query = reinterpret_cast<QuerySystemInformation>(
      InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(&g_systemQuery), nullptr, nullptr));
  return query(kind, buffer, size, returned);
}

bool IsOrdinal(const char* name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

FARPROC WINAPI FilteredProcAddress(HMODULE module, LPCSTR name) { return Z4UD::GcryptProcAddress(module, name); }

}  // namespace

extern "C" {
FARPROC(WINAPI* __wrap___imp_GetProcAddress)(HMODULE, LPCSTR) = FilteredProcAddress;
}

namespace Z4UD {

FARPROC GcryptProcAddress(HMODULE module, const char* name) {
  const FARPROC found = __real___imp_GetProcAddress(module, name);
  if (found == nullptr || IsOrdinal(name) || std::strcmp(name, "NtQuerySystemInformation") != 0) return found;
  InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&g_systemQuery), reinterpret_cast<void*>(found));
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&QueryWithoutHandleLists));
}

}  // namespace Z4UD
