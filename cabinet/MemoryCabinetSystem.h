// An I/O system over memory buffers, for tests and fuzzing. Paths are plain
// keys; folders are only remembered.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CabinetSystem.h"

class CMemoryCabinetSystem final : public CCabinetSystem {
 public:
  using Bytes = std::vector<std::uint8_t>;

  void Put(const std::string& path, Bytes data, CabinetFileInfo info = {});
  bool Has(const std::string& path) const { return m_files.count(path) != 0; }
  const Bytes& Get(const std::string& path) const { return m_files.at(path).data; }
  const CabinetFileInfo& Info(const std::string& path) const { return m_files.at(path).info; }
  const std::set<std::string>& Folders() const { return m_folders; }
  std::vector<std::string> Paths() const;
  // Writes fail once this many bytes were written in total (tests of full disks).
  void LimitWrites(std::uint64_t bytes) { m_writeLimit = bytes; }
  // What FreeSpace reports from now on.
  void SetFreeSpace(std::uint64_t bytes) { m_freeSpace = bytes; }

  CabinetFileHandle* Open(const char* path, CabinetOpenMode mode) override;
  bool Close(CabinetFileHandle* file) override;
  std::int64_t Read(CabinetFileHandle* file, void* buffer, std::size_t size) override;
  bool Write(CabinetFileHandle* file, const void* buffer, std::size_t size) override;
  bool Seek(CabinetFileHandle* file, std::int64_t offset) override;
  std::int64_t Tell(CabinetFileHandle* file) override;
  CabinetFileHandle* OpenSource(const char* path, CabinetFileInfo& info) override;
  bool TemporaryName(char* buffer, std::size_t size) override;
  void Remove(const char* path) override;
  bool MakeFolder(const char* path) override;
  void RemoveFolder(const char* path) override { m_folders.erase(path); }
  bool Rename(const char* from, const char* to) override;
  bool FreeSpace(const char*, std::uint64_t& bytes) override {
    bytes = m_freeSpace;
    return true;
  }
  void PrepareReplace(const char* path) override;
  void ApplyFileInfo(const char* path, const CabinetFileInfo& info) override;

 private:
  struct File {
    Bytes data;
    CabinetFileInfo info;
  };
  struct OpenFile {
    File* file;
    std::uint64_t position;
    bool writable;
  };
  std::map<std::string, File> m_files;
  std::set<std::string> m_folders;
  std::set<std::unique_ptr<struct OpenFile>> m_open;
  std::uint64_t m_written = 0;
  std::uint64_t m_writeLimit = UINT64_MAX;
  unsigned m_temporaryCounter = 0;
  std::uint64_t m_freeSpace = UINT64_MAX;
};
