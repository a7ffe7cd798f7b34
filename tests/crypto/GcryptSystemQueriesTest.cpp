// What GetProcAddress gives code in a module that links libgcrypt (this test
// links it as z4ud.dll and keytool do), libgcrypt's entropy gatherer among it:
// the system query without the handle-list classes, everything else as the
// system has it.
#ifdef _WIN32
#include "GcryptSystemQueries.h"

#include <gtest/gtest.h>
#include <winternl.h>

#include <cstring>

// The system's own GetProcAddress, past the link's redirection.
extern "C" FARPROC(WINAPI* __real___imp_GetProcAddress)(HMODULE, LPCSTR);

namespace {

using QuerySystemInformation = LONG(WINAPI*)(ULONG kind, void* buffer, ULONG size, ULONG* returned);
constexpr LONG kStatusInvalidInfoClass = static_cast<LONG>(0xC0000003);

HMODULE Ntdll() { return GetModuleHandleA("ntdll.dll"); }

QuerySystemInformation AsQuery(FARPROC function) {
  return reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(function));
}

// Found as libgcrypt finds it.
QuerySystemInformation LinkedQuery() { return AsQuery(GetProcAddress(Ntdll(), "NtQuerySystemInformation")); }

QuerySystemInformation SystemQuery() {
  return AsQuery(__real___imp_GetProcAddress(Ntdll(), "NtQuerySystemInformation"));
}

TEST(GcryptSystemQueries, TheHandleListsAreDeclined) {
  const QuerySystemInformation query = LinkedQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_NE(query, SystemQuery());
  EXPECT_EQ(query, AsQuery(Z4UD::GcryptProcAddress(Ntdll(), "NtQuerySystemInformation")));
  static unsigned char buffer[1 << 16];
  for (const ULONG handleList : {16ul, 64ul}) {
    ULONG returned = 12345;
    EXPECT_EQ(query(handleList, buffer, sizeof buffer, &returned), kStatusInvalidInfoClass) << "class " << handleList;
  }
}

TEST(GcryptSystemQueries, OtherClassesAreAnsweredBySystem) {
  const QuerySystemInformation query = LinkedQuery(), system = SystemQuery();
  ASSERT_NE(query, nullptr);
  ASSERT_NE(system, nullptr);
  // Class 0: the basic information (page size, processors), the same on every call.
  SYSTEM_BASIC_INFORMATION ours{}, theirs{};
  ULONG ourSize = 0, theirSize = 0;
  EXPECT_EQ(query(0, &ours, sizeof ours, &ourSize), 0);
  EXPECT_EQ(system(0, &theirs, sizeof theirs, &theirSize), 0);
  EXPECT_EQ(ourSize, theirSize);
  EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0);
}

TEST(GcryptSystemQueries, OtherFunctionsAreTheSystemsOwn) {
  for (const char* name : {"NtQueryInformationProcess", "NtPowerInformation", "RtlGetVersion"}) {
    EXPECT_EQ(GetProcAddress(Ntdll(), name), __real___imp_GetProcAddress(Ntdll(), name)) << name;
  }
  EXPECT_EQ(GetProcAddress(Ntdll(), "NoSuchFunctionAnywhere"), nullptr);
}

}  // namespace
#endif
