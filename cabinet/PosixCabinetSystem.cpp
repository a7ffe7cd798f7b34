// The I/O system for real files on POSIX hosts (native tools, tests and
// benchmarks). Backslashes that start a character become slashes; there are no
// hidden or system bits, and read-only maps to the owner's write permission.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "CabinetFormat.h"
#include "CabinetSystem.h"
#include "DosDateTime.h"
#include "MultibytePath.h"

namespace {

constexpr std::uint16_t kReadOnly = 0x01;
constexpr std::uint16_t kArchive = 0x20;

int Fd(CabinetFileHandle* h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)) - 1; }
CabinetFileHandle* Handle(int fd) { return reinterpret_cast<CabinetFileHandle*>(static_cast<std::intptr_t>(fd) + 1); }

std::string HostPath(const char* path) {
  std::string host(path);
  char* start = host.data();
  for (char* p = FindNextSeparator(start, '\\'); p; p = FindNextSeparator(p + 1, '\\')) *p = '/';
  return host;
}

class CPosixCabinetSystem final : public CCabinetSystem {
 public:
  CabinetFileHandle* Open(const char* path, CabinetOpenMode mode) override {
    const int flags = mode == CabinetOpenMode::Read     ? O_RDONLY
                      : mode == CabinetOpenMode::Create ? O_WRONLY | O_CREAT | O_TRUNC
                                                        : O_WRONLY | O_CREAT | O_EXCL;
    const int fd = ::open(HostPath(path).c_str(), flags | O_CLOEXEC, 0666);
    return fd < 0 ? nullptr : Handle(fd);
  }
  bool Close(CabinetFileHandle* file) override { return ::close(Fd(file)) == 0; }
  std::int64_t Read(CabinetFileHandle* file, void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(Fd(file), static_cast<char*>(buffer) + done, size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
  }
  bool Write(CabinetFileHandle* file, const void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t put = ::write(Fd(file), static_cast<const char*>(buffer) + done, size - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += static_cast<std::size_t>(put);
    }
    return true;
  }
  bool Seek(CabinetFileHandle* file, std::int64_t offset) override {
    return offset >= 0 && ::lseek(Fd(file), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
  }
  std::int64_t Tell(CabinetFileHandle* file) override { return ::lseek(Fd(file), 0, SEEK_CUR); }

  CabinetFileHandle* OpenSource(const char* path, CabinetFileInfo& info) override {
    const int fd = ::open(HostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    std::tm local{};
    const std::time_t when = st.st_mtime;
    localtime_r(&when, &local);
    DosDateTimeParts parts;
    parts.year = local.tm_year + 1900;
    if (parts.year < 1980) parts = DosDateTimeParts{};
    else {
      parts.month = local.tm_mon + 1;
      parts.day = local.tm_mday;
      parts.hour = local.tm_hour;
      parts.minute = local.tm_min;
      parts.second = local.tm_sec;
    }
    info.dosDate = PackDosDate(parts);
    info.dosTime = PackDosTime(parts);
    info.attributes = static_cast<std::uint16_t>(kArchive | ((st.st_mode & S_IWUSR) ? 0 : kReadOnly));
    return Handle(fd);
  }
  bool TemporaryName(char* buffer, std::size_t size) override {
    static std::atomic<unsigned> counter{0};
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder) folder = "/tmp";
    for (int attempt = 0; attempt < 100; ++attempt) {
      const int n = std::snprintf(buffer, size, "%s/xx%ld-%u", folder, static_cast<long>(::getpid()), counter++);
      if (n < 0 || static_cast<std::size_t>(n) >= size) return false;
      struct stat st;
      if (::stat(buffer, &st) != 0) return true;
    }
    return false;
  }
  void Remove(const char* path) override { ::unlink(HostPath(path).c_str()); }

  bool MakeFolder(const char* path) override { return ::mkdir(HostPath(path).c_str(), 0777) == 0; }
  void RemoveFolder(const char* path) override { ::rmdir(HostPath(path).c_str()); }
  bool Rename(const char* from, const char* to) override {
    return ::rename(HostPath(from).c_str(), HostPath(to).c_str()) == 0;
  }
  // PATH_MAX; single names longer than the file system allows fail when made.
  CabinetPathLimits PathLimits() const override { return {4095, 4095}; }
  bool FreeSpace(const char* folder, std::uint64_t& bytes) override {
    struct statvfs volume;
    if (::statvfs(HostPath(folder).c_str(), &volume) != 0) return false;
    bytes = static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
    return true;
  }
  bool Exists(const char* path) override {
    struct stat st;
    return ::lstat(HostPath(path).c_str(), &st) == 0;
  }
  void PrepareReplace(const char* path) override {
    const std::string host = HostPath(path);
    struct stat st;
    if (::stat(host.c_str(), &st) == 0) ::chmod(host.c_str(), st.st_mode | S_IWUSR);
  }
  void ApplyFileInfo(const char* path, const CabinetFileInfo& info) override {
    const std::string host = HostPath(path);
    const DosDateTimeParts parts = UnpackDosDateTime(info.dosDate, info.dosTime);
    std::tm local{};
    local.tm_year = parts.year - 1900;
    local.tm_mon = parts.month - 1;
    local.tm_mday = parts.day;
    local.tm_hour = parts.hour;
    local.tm_min = parts.minute;
    local.tm_sec = parts.second;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    if (when != static_cast<std::time_t>(-1)) {
      struct timeval times[2];
      ::gettimeofday(&times[0], nullptr);  // last access: now
      times[1].tv_sec = when;
      times[1].tv_usec = 0;
      ::utimes(host.c_str(), times);
    }
    struct stat st;
    if (::stat(host.c_str(), &st) == 0) {
      const mode_t mode = (info.attributes & kReadOnly) ? (st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))
                                                          : (st.st_mode | S_IWUSR);
      ::chmod(host.c_str(), mode);
    }
  }
};

}  // namespace

CCabinetSystem& PlatformCabinetSystem() {
  static CPosixCabinetSystem system;
  return system;
}
