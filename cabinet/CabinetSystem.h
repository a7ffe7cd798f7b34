// The one I/O interface of the cabinet code.
//
// The reader, the writer and the decoders touch files only through this
// interface, so the same code runs on real files (Win32 or POSIX), on memory
// buffers in tests and under a fuzzer. Paths are multibyte strings of the local
// code page with backslashes as separators.
#pragma once

#include <cstddef>
#include <cstdint>

struct CabinetFileHandle;  // opaque, owned by the system that opened it

// Date, time and attributes as a cabinet stores them.
struct CabinetFileInfo {
  std::uint16_t dosDate = 0;
  std::uint16_t dosTime = 0;
  std::uint16_t attributes = 0;
};

// The longest paths, in characters, that a system creates files and folders
// under. Windows makes folders of at most 247 characters (room for an 8.3
// name inside) and opens files by at most 259.
struct CabinetPathLimits {
  std::size_t fileChars;
  std::size_t folderChars;
};
constexpr CabinetPathLimits kWindowsPathLimits{259, 247};

enum class CabinetOpenMode {
  Read,    // existing file, read-only, sequential
  Create,     // create or truncate, write-only
  CreateNew,  // create, write-only; fails when the file exists
};

class CCabinetSystem {
 public:
  virtual ~CCabinetSystem() = default;

  virtual CabinetFileHandle* Open(const char* path, CabinetOpenMode mode) = 0;
  // False when buffered data could not be written.
  virtual bool Close(CabinetFileHandle* file) = 0;
  // Bytes read (less than asked only at the end of the file), or -1.
  virtual std::int64_t Read(CabinetFileHandle* file, void* buffer, std::size_t size) = 0;
  // True only when every byte was written.
  virtual bool Write(CabinetFileHandle* file, const void* buffer, std::size_t size) = 0;
  virtual bool Seek(CabinetFileHandle* file, std::int64_t offset) = 0;
  virtual std::int64_t Tell(CabinetFileHandle* file) = 0;

  // Writer side: opens a source file for reading and reports its last-write
  // time as local MS-DOS date and time and its attributes masked with 0x27
  // (0 when they cannot be read).
  virtual CabinetFileHandle* OpenSource(const char* path, CabinetFileInfo& info) = 0;
  // A name for a scratch file that does not exist yet; false when none fits.
  virtual bool TemporaryName(char* buffer, std::size_t size) = 0;
  virtual void Remove(const char* path) = 0;

  // Reader side. Creates one folder; true only when this call created it.
  virtual bool MakeFolder(const char* path) = 0;
  // Removes a folder if it is empty.
  virtual void RemoveFolder(const char* path) = 0;
  // Gives file `from` the name `to`, replacing a file there; both lie in one folder.
  virtual bool Rename(const char* from, const char* to) = 0;
  // The bytes the caller may still write below `folder`; false when unknown.
  virtual bool FreeSpace(const char* folder, std::uint64_t& bytes) = 0;
  virtual CabinetPathLimits PathLimits() const { return kWindowsPathLimits; }
  // Whether something has this name, also when it cannot be opened (a file
  // another program holds): such a file is not ours to take back.
  virtual bool Exists(const char* path) {
    CabinetFileHandle* file = Open(path, CabinetOpenMode::Read);
    if (file) Close(file);
    return file != nullptr;
  }
  // Clears read-only and hidden on an existing file so that it can be replaced.
  virtual void PrepareReplace(const char* path) = 0;
  // Sets creation and last-write time from the local DOS date and time, then
  // the attributes masked with 0x27. Failures are ignored.
  virtual void ApplyFileInfo(const char* path, const CabinetFileInfo& info) = 0;
  // The same on a file still open for writing, after its last byte: one call
  // instead of opening the file twice more. False when this system cannot;
  // the caller then uses ApplyFileInfo once the file is in place.
  virtual bool ApplyFileInfoOpen(CabinetFileHandle* /*file*/, const CabinetFileInfo& /*info*/) { return false; }
};

// The system for real files of this platform (Win32 or POSIX).
CCabinetSystem& PlatformCabinetSystem();

// Closes a handle on every return path.
class CCabinetFile {
 public:
  CCabinetFile(CCabinetSystem& system, CabinetFileHandle* handle) : m_system(system), m_handle(handle) {}
  ~CCabinetFile() { Close(); }
  CCabinetFile(const CCabinetFile&) = delete;
  CCabinetFile& operator=(const CCabinetFile&) = delete;

  bool IsOpen() const { return m_handle != nullptr; }
  CabinetFileHandle* Get() const { return m_handle; }
  bool Close() {
    if (!m_handle) return true;
    CabinetFileHandle* handle = m_handle;
    m_handle = nullptr;
    return m_system.Close(handle);
  }
  // True only when exactly `size` bytes were read.
  bool ReadExact(void* buffer, std::size_t size) {
    return size == 0 || m_system.Read(m_handle, buffer, size) == static_cast<std::int64_t>(size);
  }
  bool Write(const void* buffer, std::size_t size) { return size == 0 || m_system.Write(m_handle, buffer, size); }
  bool Seek(std::int64_t offset) { return m_system.Seek(m_handle, offset); }
  std::int64_t Tell() { return m_system.Tell(m_handle); }

 private:
  CCabinetSystem& m_system;
  CabinetFileHandle* m_handle;
};
