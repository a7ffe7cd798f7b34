// The same kinds of readings as on Windows, from POSIX sources.
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

#include "EntropyRecord.h"

namespace Z4UD {
bool GatherEntropyRecord(unsigned char record[kEntropyRecordSize]) {
  timespec since{};
  if (clock_gettime(CLOCK_MONOTONIC, &since) != 0) return false;
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(since.tv_sec) * 1000 + static_cast<std::uint64_t>(since.tv_nsec) / 1'000'000;
  if (static_cast<std::uint32_t>(ticks) == 0) return false;
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  unsigned char uuidFields[4];  // stands for the two 16-bit fields of a fresh UUID
  if (getentropy(uuidFields, sizeof uuidFields) != 0) return false;
  struct statvfs disk{};
  if (statvfs(".", &disk) != 0) return false;
  const std::uint64_t freeBytes = static_cast<std::uint64_t>(disk.f_bfree) * disk.f_frsize;
  const std::uint64_t memory =
      pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;

  PutEntropyField(record + 0, static_cast<std::uint32_t>(std::time(nullptr)));
  PutEntropyField(record + 4, static_cast<std::uint32_t>(ticks));
  PutEntropyField(record + 8, static_cast<std::uint32_t>(memory));
  PutEntropyField(record + 12, static_cast<std::uint32_t>(getpid()));
  PutEntropyField(record + 16, static_cast<std::uint32_t>(uuidFields[0] | uuidFields[1] << 8));
  PutEntropyField(record + 20, static_cast<std::uint32_t>(uuidFields[2] | uuidFields[3] << 8));
  PutEntropyField(record + 24, static_cast<std::uint32_t>(freeBytes));
  PutEntropyField(record + 28, static_cast<std::uint32_t>(freeBytes >> 32));
  return true;
}

}  // namespace Z4UD
