#include <windows.h>
#include <rpc.h>

#include <cstdint>
#include <ctime>

#include "EntropyRecord.h"

namespace Z4UD {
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

  PutEntropyField(record + 0, static_cast<std::uint32_t>(std::time(nullptr)));
  PutEntropyField(record + 4, ticks);
  PutEntropyField(record + 8, static_cast<std::uint32_t>(memory.dwAvailPhys));
  PutEntropyField(record + 12, GetCurrentProcessId());
  PutEntropyField(record + 16, uuid.Data2);
  PutEntropyField(record + 20, uuid.Data3);
  PutEntropyField(record + 24, static_cast<std::uint32_t>(totalFree.QuadPart));
  PutEntropyField(record + 28, static_cast<std::uint32_t>(totalFree.QuadPart >> 32));
  return true;
}

}  // namespace Z4UD
