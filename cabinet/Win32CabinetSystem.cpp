// The I/O system for real files on Windows. Paths are ANSI (code page) strings.
// Cabinets and extracted files go through the runtime's low-level file calls;
// metadata through the kernel's file calls, as the unsealer and the desk expect.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CabinetFormat.h"
#include "CabinetSystem.h"
#include "UniqueHandle.h"

namespace {

constexpr int kReadFlags = _O_RDONLY | _O_SEQUENTIAL | _O_BINARY;                        // 0x8020
constexpr int kCreateFlags = _O_WRONLY | _O_CREAT | _O_TRUNC | _O_SEQUENTIAL | _O_BINARY;  // 0x8321
constexpr int kCreateNewFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_SEQUENTIAL | _O_BINARY;
constexpr int kCreateMode = _S_IREAD | _S_IWRITE;                                        // 0x180
constexpr unsigned kChunk = 1u << 30;

int Fd(CabinetFileHandle* h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)) - 1; }
CabinetFileHandle* Handle(int fd) { return reinterpret_cast<CabinetFileHandle*>(static_cast<std::intptr_t>(fd) + 1); }

class CWin32CabinetSystem final : public CCabinetSystem {
 public:
  CabinetFileHandle* Open(const char* path, CabinetOpenMode mode) override {
    const int fd = mode == CabinetOpenMode::Read     ? _open(path, kReadFlags)
                   : mode == CabinetOpenMode::Create ? _open(path, kCreateFlags, kCreateMode)
                                                     : _open(path, kCreateNewFlags, kCreateMode);
    return fd < 0 ? nullptr : Handle(fd);
  }
  bool Close(CabinetFileHandle* file) override { return _close(Fd(file)) == 0; }
  std::int64_t Read(CabinetFileHandle* file, void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const unsigned ask = size - done > kChunk ? kChunk : static_cast<unsigned>(size - done);
      const int got = _read(Fd(file), static_cast<char*>(buffer) + done, ask);
      if (got < 0) return -1;
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
  }
  bool Write(CabinetFileHandle* file, const void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const unsigned ask = size - done > kChunk ? kChunk : static_cast<unsigned>(size - done);
      const int put = _write(Fd(file), static_cast<const char*>(buffer) + done, ask);
      if (put <= 0) return false;
      done += static_cast<std::size_t>(put);
    }
    return true;
  }
  bool Seek(CabinetFileHandle* file, std::int64_t offset) override {
    return offset >= 0 && _lseeki64(Fd(file), offset, SEEK_SET) == offset;
  }
  std::int64_t Tell(CabinetFileHandle* file) override { return _telli64(Fd(file)); }

  // One open serves metadata and data. The basic information holds the time
  // and attributes; the full information would also ask for the volume's
  // serial number, a round trip to the mount manager under Wine that costs
  // more than reading a small file.
  CabinetFileHandle* OpenSource(const char* path, CabinetFileInfo& info) override {
    CFileHandle h(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr));
    if (!h.IsValid()) return nullptr;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(h.Get(), FileBasicInfo, &basic, sizeof basic)) return nullptr;
    FILETIME utc, local;
    utc.dwLowDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart);
    utc.dwHighDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(basic.LastWriteTime.QuadPart) >> 32);
    WORD date = 0, time = 0;
    if (FileTimeToLocalFileTime(&utc, &local)) FileTimeToDosDateTime(&local, &date, &time);
    info.dosDate = date;
    info.dosTime = time;
    info.attributes = static_cast<std::uint16_t>(basic.FileAttributes & cab::kAttributeMask);
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h.Get()), _O_RDONLY | _O_BINARY);
    if (fd < 0) return nullptr;
    h.Release();  // the descriptor owns it now
    _setmode(fd, _O_BINARY);  // whatever the runtime's default mode: CR LF and Ctrl-Z are data
    return Handle(fd);
  }
  bool TemporaryName(char* buffer, std::size_t size) override {
    char* name = _tempnam("", "xx");
    if (!name) return false;
    const bool fits = std::strlen(name) < size;
    if (fits) std::strcpy(buffer, name);
    std::free(name);
    return fits;
  }
  void Remove(const char* path) override { std::remove(path); }

  bool MakeFolder(const char* path) override { return CreateDirectoryA(path, nullptr) != FALSE; }
  void RemoveFolder(const char* path) override { RemoveDirectoryA(path); }
  bool Rename(const char* from, const char* to) override {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != FALSE;
  }
  bool FreeSpace(const char* folder, std::uint64_t& bytes) override {
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExA(folder, &available, nullptr, nullptr)) return false;
    bytes = available.QuadPart;
    return true;
  }
  // The attributes come from the file system without opening anything.
  bool Exists(const char* path) override { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }
  void PrepareReplace(const char* path) override {
    CFileHandle h(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h.IsValid()) return;
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      SetFileAttributesA(path, attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    }
  }
  void ApplyFileInfo(const char* path, const CabinetFileInfo& info) override {
    {
      CFileHandle h(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
      if (h.IsValid()) {
        FILETIME local, utc;
        if (DosDateTimeToFileTime(info.dosDate, info.dosTime, &local) && LocalFileTimeToFileTime(&local, &utc)) {
          SetFileTime(h.Get(), &utc, nullptr, &utc);
        }
      }
    }
    SetFileAttributesA(path, info.attributes & cab::kAttributeMask);
  }
  bool ApplyFileInfoOpen(CabinetFileHandle* file, const CabinetFileInfo& info) override {
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(Fd(file)));
    if (h == INVALID_HANDLE_VALUE) return false;
    FILE_BASIC_INFO basic{};  // zero: unchanged
    FILETIME local, utc;
    if (DosDateTimeToFileTime(info.dosDate, info.dosTime, &local) && LocalFileTimeToFileTime(&local, &utc)) {
      basic.CreationTime.LowPart = utc.dwLowDateTime;
      basic.CreationTime.HighPart = static_cast<LONG>(utc.dwHighDateTime);
      basic.LastWriteTime = basic.CreationTime;
    }
    // As SetFileAttributes does, no attributes at all means a normal file.
    const DWORD attributes = info.attributes & cab::kAttributeMask;
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) != FALSE;
  }
};

// Initialised at compile time: a function-local static would bring libstdc++'s
// thread-safe guard code into Unsealer.
constinit CWin32CabinetSystem g_system;

}  // namespace

CCabinetSystem& PlatformCabinetSystem() { return g_system; }
