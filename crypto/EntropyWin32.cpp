#include <windows.h>
#include <rpc.h>

#include <cstdint>
#include <ctime>

#include "EntropyRecord.h"

namespace Z4UD {
namespace {

void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

bool GatherEntropyRecord(unsigned char record[kEntropyRecordSize]) {
  const DWORD ticks = GetTickCount();
  if (ticks == 0) return false;
  MEMORYSTATUS memory{};
  memory.dwLength = sizeof memory;
  GlobalMemoryStatus(&memory);
  UUID uuid;
  if (UuidCreate(&uuid) != RPC_S_OK) return false;
  ULARGE_INTEGER freeToCaller, totalBytes, totalFree;
  if (!GetDiskFreeSpaceExA(nullptr, &freeToCaller, &totalBytes, &totalFree)) return false;

  Put32(record + 0, static_cast<std::uint32_t>(std::time(nullptr)));
  Put32(record + 4, ticks);
  Put32(record + 8, static_cast<std::uint32_t>(memory.dwAvailPhys));
  Put32(record + 12, GetCurrentProcessId());
  Put32(record + 16, uuid.Data2);
  Put32(record + 20, uuid.Data3);
  Put32(record + 24, static_cast<std::uint32_t>(totalFree.QuadPart));
  Put32(record + 28, static_cast<std::uint32_t>(totalFree.QuadPart >> 32));
  return true;
}

}  // namespace Z4UD
