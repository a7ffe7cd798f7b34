// File-system work of the native tool: a result file that appears only when
// it is complete, folder trees, listings and the tool's own folder. Errors
// are errno values, for messages with the path and the reason.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A new file written beside its final name and renamed into place by Commit;
// removed unless committed, so no partial result is ever left. Created with
// mode 0600 and given `mode` (less the umask) when committed.
class CPendingFile {
 public:
  explicit CPendingFile(const std::string& destination, unsigned mode = 0666);
  ~CPendingFile();
  CPendingFile(const CPendingFile&) = delete;
  CPendingFile& operator=(const CPendingFile&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  std::FILE* Get() const { return m_file; }
  const std::string& Path() const { return m_path; }
  // Flushes, closes and renames over the destination; errno on failure.
  bool Commit();

 private:
  std::string m_destination;
  std::string m_path;
  unsigned m_mode;
  std::FILE* m_file = nullptr;
  bool m_committed = false;
};

// A private folder (0700) for intermediate plaintext, removed with everything
// in it when it goes.
class CWorkFolder {
 public:
  CWorkFolder();
  ~CWorkFolder();
  CWorkFolder(const CWorkFolder&) = delete;
  CWorkFolder& operator=(const CWorkFolder&) = delete;

  bool IsReady() const { return !m_path.empty(); }
  // Ends with a slash.
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

bool IsFolder(const std::string& path);
bool Exists(const std::string& path);
// Creates `folder` and every missing folder above it.
bool MakeFolders(const std::string& folder);
// The last component of `path`, without trailing slashes.
std::string BaseName(const std::string& path);
// `folder` with a slash at its end.
std::string WithSlash(const std::string& folder);
// The paths of every file below `folder`, relative to it and sorted by byte.
// Symbolic links to files are followed; links to folders (which may loop) and
// broken links are not, and land in `skipped`. False (errno set, `failed`
// naming the path) when a folder or an entry cannot be read.
bool ListFilesBelow(const std::string& folder, std::vector<std::string>& relative, std::vector<std::string>& skipped,
                    std::string& failed);
// The folder of the running program, ending with a slash; empty when unknown.
std::string ToolFolder();
// Copies a whole file; errno on failure.
bool CopyWholeFile(std::FILE* from, std::FILE* to);
