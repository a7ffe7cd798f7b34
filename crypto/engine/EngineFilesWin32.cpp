/*
 * Windows versions of the engine's file calls. CWorkFile holds a CFileHandle on a file opened with
 * no sharing, so no other process can open it while it is written. Writes go in pieces a DWORD
 * count can hold. Results are placed by MoveFileEx after an attribute test, or by copying into a
 * GetTempFileName scratch file in the destination folder and moving that over the target.
 */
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

// Callers that need the close's result call Close before destruction.
CWorkFile::~CWorkFile() = default;

bool CWorkFile::IsOpen() const { return m_handle->file.IsValid(); }

bool CWorkFile::Write(const unsigned char* data, std::size_t size) {
  while (size > 0) {
    // Pieces of at most 1 GiB: a 3 GiB write goes as three; a short write is a failure.
    const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(m_handle->file.Get(), data, piece, &written, nullptr) || written != piece) return false;
    data += piece;
    size -= piece;
  }
  return true;
}

// Release hands the handle out so CFileHandle does not close it a second time; a handle that is
// not open reports success.
bool CWorkFile::Close() { return !IsOpen() || CloseHandle(m_handle->file.Release()) != FALSE; }

unsigned long CurrentProcessId() { return GetCurrentProcessId(); }

void DeleteWorkFile(const std::string& path) { DeleteFileA(path.c_str()); }

bool IsReplaceableTarget(const std::string& target) {
  const DWORD attributes = GetFileAttributesA(target.c_str());
  // A target whose attributes cannot be read counts as absent and so replaceable.
  return attributes == INVALID_FILE_ATTRIBUTES ||
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

bool RenameIntoPlace(const std::string& file, const std::string& target) {
  // A rename would replace read-only and hidden files that a copy refuses;
  // those go the copy's way and fail as it does.
  return IsReplaceableTarget(target) && MoveFileExA(file.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool IsSameFile(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  // Access 0 asks only for metadata and full sharing lets files others hold open be compared; a
  // file that cannot be opened, such as the unshared work file, compares as different.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const CFileHandle one(CreateFileA(first.c_str(), 0, share, nullptr, OPEN_EXISTING, 0, nullptr));
  const CFileHandle two(CreateFileA(second.c_str(), 0, share, nullptr, OPEN_EXISTING, 0, nullptr));
  return one.IsValid() && two.IsValid() && GetFileInformationByHandle(one.Get(), &a) &&
         GetFileInformationByHandle(two.Get(), &b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool CopyIntoPlace(const std::string& file, const std::string& folder, const std::string& target) {
  char scratch[MAX_PATH] = {};
  // GetTempFileNameA takes a folder of at most MAX_PATH - 14 characters and creates the scratch
  // file, which CopyFileA with FALSE then overwrites.
  if (folder.size() >= MAX_PATH - 14 || !GetTempFileNameA(folder.c_str(), "tss", 0, scratch)) return false;
  if (CopyFileA(file.c_str(), scratch, FALSE) && MoveFileExA(scratch, target.c_str(), MOVEFILE_REPLACE_EXISTING))
    return true;
  // The scratch file is removed also when the copy succeeded but the move failed.
  DeleteFileA(scratch);
  return false;
}
