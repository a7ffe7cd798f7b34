// libgcrypt's Windows entropy gatherer finds NtQuerySystemInformation through
// GetProcAddress and asks it for every information class up to 63, the
// system-wide handle list among them. Wine's server (8.0) can crash answering
// that list while a process is being created (its handle table is still empty
// and the server walks past the end of it), taking every Wine program down.
// Whatever links libgcrypt (z4ud.dll, keytool) therefore links this file with
// -Wl,--wrap=__imp_GetProcAddress: every GetProcAddress call inside that
// module, libgcrypt's included, goes through
// GcryptProcAddress, which hands out a NtQuerySystemInformation that declines
// the two handle-list classes (STATUS_INVALID_INFO_CLASS, which the gatherer
// skips like any class it cannot read) and passes every other request on. The
// gatherer still reads the system's own generator and ~20 other classes.
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace Z4UD {

// What GetProcAddress returns to code inside a module that links libgcrypt.
FARPROC WINAPI GcryptProcAddress(HMODULE module, const char* name);

}  // namespace Z4UD
#endif
