#include "MemoryCabinetSystem.h"

#include <cstdio>
#include <cstring>

namespace {
template <typename T>
T* As(CabinetFileHandle* h) {
  return reinterpret_cast<T*>(h);
}
}  // namespace

void CMemoryCabinetSystem::Put(const std::string& path, Bytes data, CabinetFileInfo info) {
  m_files[path] = File{std::move(data), info};
}

std::vector<std::string> CMemoryCabinetSystem::Paths() const {
  std::vector<std::string> paths;
  for (const auto& [path, file] : m_files) paths.push_back(path);
  return paths;
}

CabinetFileHandle* CMemoryCabinetSystem::Open(const char* path, CabinetOpenMode mode) {
  File* file = nullptr;
  if (mode == CabinetOpenMode::Read) {
    auto it = m_files.find(path);
    if (it == m_files.end()) return nullptr;
    file = &it->second;
  } else {
    if (mode == CabinetOpenMode::CreateNew && m_files.count(path) != 0) return nullptr;
    file = &m_files[path];
    file->data.clear();
  }
  auto open = std::make_unique<struct OpenFile>(OpenFile{file, 0, mode != CabinetOpenMode::Read});
  auto* handle = reinterpret_cast<CabinetFileHandle*>(open.get());
  m_open.insert(std::move(open));
  return handle;
}

bool CMemoryCabinetSystem::Close(CabinetFileHandle* file) {
  for (auto it = m_open.begin(); it != m_open.end(); ++it) {
    if (reinterpret_cast<CabinetFileHandle*>(it->get()) == file) {
      m_open.erase(it);
      return true;
    }
  }
  return false;
}

std::int64_t CMemoryCabinetSystem::Read(CabinetFileHandle* h, void* buffer, std::size_t size) {
  auto* open = As<struct OpenFile>(h);
  const Bytes& data = open->file->data;
  if (open->position >= data.size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(size, data.size() - open->position);
  std::memcpy(buffer, data.data() + open->position, n);
  open->position += n;
  return static_cast<std::int64_t>(n);
}

bool CMemoryCabinetSystem::Write(CabinetFileHandle* h, const void* buffer, std::size_t size) {
  auto* open = As<struct OpenFile>(h);
  if (!open->writable || m_written + size > m_writeLimit) return false;
  Bytes& data = open->file->data;
  if (data.size() < open->position + size) data.resize(open->position + size);
  std::memcpy(data.data() + open->position, buffer, size);
  open->position += size;
  m_written += size;
  return true;
}

bool CMemoryCabinetSystem::Seek(CabinetFileHandle* h, std::int64_t offset) {
  if (offset < 0) return false;
  As<struct OpenFile>(h)->position = static_cast<std::uint64_t>(offset);
  return true;
}

std::int64_t CMemoryCabinetSystem::Tell(CabinetFileHandle* h) {
  return static_cast<std::int64_t>(As<struct OpenFile>(h)->position);
}

CabinetFileHandle* CMemoryCabinetSystem::OpenSource(const char* path, CabinetFileInfo& info) {
  auto it = m_files.find(path);
  if (it == m_files.end()) return nullptr;
  info = it->second.info;
  info.attributes &= 0x27;
  return Open(path, CabinetOpenMode::Read);
}

bool CMemoryCabinetSystem::TemporaryName(char* buffer, std::size_t size) {
  const int n = std::snprintf(buffer, size, "temp:%u", m_temporaryCounter++);
  return n > 0 && static_cast<std::size_t>(n) < size;
}

void CMemoryCabinetSystem::Remove(const char* path) { m_files.erase(path); }
bool CMemoryCabinetSystem::MakeFolder(const char* path) { return m_folders.insert(path).second; }
bool CMemoryCabinetSystem::Rename(const char* from, const char* to) {
  auto it = m_files.find(from);
  if (it == m_files.end()) return false;
  File moved = std::move(it->second);
  m_files.erase(it);
  m_files[to] = std::move(moved);
  return true;
}
void CMemoryCabinetSystem::PrepareReplace(const char* path) {
  auto it = m_files.find(path);
  if (it != m_files.end()) it->second.info.attributes &= static_cast<std::uint16_t>(~0x03);
}
void CMemoryCabinetSystem::ApplyFileInfo(const char* path, const CabinetFileInfo& info) {
  auto it = m_files.find(path);
  if (it != m_files.end()) it->second.info = info;
}
