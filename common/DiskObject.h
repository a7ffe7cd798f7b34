// Path and file work shared by both programs: making paths absolute,
// normalising folders, creating folder trees, copying, moving, deleting,
// existence tests and listings.
//
// Every operation clears the error text first and, on failure, leaves either
// kInternalError (a required path was empty) or the system's message for the
// failing call followed by a blank and the path concerned.
//
// No operation changes the process's current directory: relative paths are
// resolved against it, read only, so jobs on other threads that use absolute
// paths are never disturbed.
#pragma once

#include <string>
#include <vector>

class CDiskObject {
 public:
  static constexpr char kInternalError[] = "CDiskObject internal error";

  CDiskObject() = default;
  virtual ~CDiskObject() = default;

  // Empty after a successful operation.
  const std::string& GetErrorText() const { return m_errorText; }

  // Makes `path` absolute against the current directory. Never fails.
  void QualifyPath(std::string& path);
  // Slashes to backslashes, one final backslash, absolute unless a network path.
  void NormalizeFolder(std::string& folder);
  // The qualified path before / after its last backslash.
  std::string FolderPart(std::string path);
  std::string NamePart(std::string path);

  int CreateFolderTree(std::string folder);
  // Copies `source` to `destination`, replacing it, after creating `folder`.
  int CopyIntoFolder(std::string source, std::string folder, std::string destination);
  int RemoveFile(std::string file);
  // Copy, then delete the source; the destination's folder must exist.
  int MoveToFile(std::string source, std::string destination);
  bool IsExistingFile(std::string file);
  bool IsExistingFolder(std::string folder);

  // Inserts the files (no folders) of `folder` matching `filter` into `list`
  // in byte order of their multibyte names; with `fullPath` 1 as full paths.
  int ListFilesSorted(std::string filter, std::string folder, std::vector<std::string>& list, int fullPath);
  // Appends every folder below `folder`, each ending in a backslash, depth first.
  int ListFoldersRecursive(std::string folder, std::vector<std::string>& list);
  // Appends the full paths of the files of `folder` (sorted), then those of
  // each folder below it in ListFoldersRecursive's order.
  int ListFilesRecursive(std::string folder, std::vector<std::string>& list);

 private:
  void SetInternalError();
  // `code` must be read right after the failing call.
  void SetSystemError(unsigned long code, const std::string& path);
  int ListFilesInto(const std::string& filter, std::string folder, std::vector<std::string>& list, int fullPath);
  int ListFoldersInto(std::string folder, std::vector<std::string>& list);

  std::string m_errorText;
};
