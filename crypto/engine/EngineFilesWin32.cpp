#include <windows.h>

#include "EngineFiles.h"
#include "UniqueHandle.h"

struct CWorkFile::Handle {
  CFileHandle file;
};

CWorkFile::CWorkFile(const std::string& path)
    : m_handle(new Handle{CFileHandle(path.empty() ? INVALID_HANDLE_VALUE
                                                   : CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                                                 nullptr))}) {}

CWorkFile::~CWorkFile() = default;

bool CWorkFile::IsOpen() const { return m_handle->file.IsValid(); }

bool CWorkFile::Write(const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(m_handle->file.Get(), data, piece, &written, nullptr) || written != piece) return false;
    data += piece;
    size -= piece;
  }
  return true;
}

bool CWorkFile::Close() { return !IsOpen() || CloseHandle(m_handle->file.Release()) != FALSE; }

unsigned long CurrentProcessId() { return GetCurrentProcessId(); }

void DeleteWorkFile(const std::string& path) { DeleteFileA(path.c_str()); }

bool RenameIntoPlace(const std::string& file, const std::string& target) {
  // A rename would replace read-only and hidden files that a copy refuses;
  // those go the copy's way and fail as it does.
  const DWORD attributes = GetFileAttributesA(target.c_str());
  const bool plainTarget =
      attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY)) == 0;
  return plainTarget && MoveFileExA(file.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}
