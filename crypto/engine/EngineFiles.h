// The cipher file engine's own calls into the file system, one file per
// platform (EngineFilesWin32.cpp, EngineFilesPosix.cpp); everything else the
// engine does with files goes through CDiskObject.
#pragma once

#include <memory>
#include <string>

#include "ChunkLoop.h"

// The engine's work file, open for writing and shared with nobody: another
// process that reached the same name fails to open it instead of writing into
// our bytes (or we into its).
class CWorkFile : public IChunkSink {
 public:
  explicit CWorkFile(const std::string& path);
  ~CWorkFile();
  CWorkFile(const CWorkFile&) = delete;
  CWorkFile& operator=(const CWorkFile&) = delete;

  bool IsOpen() const;
  bool Write(const unsigned char* data, std::size_t size) override;
  // The close that the caller checks: it can be the first to report a failed write.
  bool Close();

 private:
  struct Handle;
  std::unique_ptr<Handle> m_handle;
};

unsigned long CurrentProcessId();
void DeleteWorkFile(const std::string& path);
// Renames the finished work file over `target` when the target is absent or a
// plain file; false when it is read-only, hidden or a folder, or lies on
// another volume (the caller then copies, and fails as a copy does).
bool RenameIntoPlace(const std::string& file, const std::string& target);
// True when `target` is absent or a plain file that may be replaced (not
// read-only, hidden or a folder).
bool IsReplaceableTarget(const std::string& target);
// True when both paths name one existing file, however spelt.
bool IsSameFile(const std::string& first, const std::string& second);
// Copies `file` under a scratch name in `folder` (ending with a separator)
// and renames the copy over `target` once it is complete; on any failure the
// scratch copy is removed and `target` is untouched.
bool CopyIntoPlace(const std::string& file, const std::string& folder, const std::string& target);
