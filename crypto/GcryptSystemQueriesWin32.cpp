#include "GcryptSystemQueries.h"

#include <cstring>

// The linker resolves these: __real___imp_GetProcAddress is the module's import
// slot for kernel32's GetProcAddress, and every reference to that slot inside
// the module is redirected to __wrap___imp_GetProcAddress (see the header). This
// file must not call GetProcAddress itself: that call would come back here.
extern "C" {
extern FARPROC(WINAPI* __real___imp_GetProcAddress)(HMODULE, LPCSTR);
}

namespace {

using QuerySystemInformation = LONG(WINAPI*)(ULONG kind, void* buffer, ULONG size, ULONG* returned);

constexpr char kSystemQueryName[] = "NtQuerySystemInformation";
constexpr ULONG kSystemHandleInformation = 16;
constexpr ULONG kSystemExtendedHandleInformation = 64;
constexpr LONG kStatusInvalidInfoClass = static_cast<LONG>(0xC0000003);

LONG WINAPI QueryWithoutHandleLists(ULONG kind, void* buffer, ULONG size, ULONG* returned) {
  if (kind == kSystemHandleInformation || kind == kSystemExtendedHandleInformation) return kStatusInvalidInfoClass;
  static const auto system = reinterpret_cast<QuerySystemInformation>(
      reinterpret_cast<void*>(__real___imp_GetProcAddress(GetModuleHandleA("ntdll.dll"), kSystemQueryName)));
  return system(kind, buffer, size, returned);
}

bool IsOrdinal(const char* name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

}  // namespace

extern "C" {
FARPROC(WINAPI* __wrap___imp_GetProcAddress)(HMODULE, LPCSTR) = Z4UD::GcryptProcAddress;
}

namespace Z4UD {

FARPROC WINAPI GcryptProcAddress(HMODULE module, const char* name) {
  const FARPROC found = __real___imp_GetProcAddress(module, name);
  if (found == nullptr || IsOrdinal(name) || std::strcmp(name, kSystemQueryName) != 0) return found;
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&QueryWithoutHandleLists));
}

}  // namespace Z4UD
