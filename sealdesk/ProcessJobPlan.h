// The decisions of Sealdesk's file processing job that need no window and no
// disk: what the engine is allowed per mode, which folders the job walks and
// in which order, where each result goes, and which message ends each mode.
// The job (ProcessJob.h) carries them out on Windows; the tests run them
// natively against a small file system of their own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "SealMode.h"

// The engine mode and allowed mask the job constructs its engine with. The
// values are the engine's own (CCipherFileEngine::ModeEncrypt, AllowEncrypt,
// ...); the job checks at compile time that they still agree.
struct ProcessEngineSettings {
  int engineMode;
  int allowedMask;
};
// `plaintextCopyAllowed` counts in the decrypt mode only: without it a plain
// source file stops the job.
ProcessEngineSettings EngineSettingsFor(SealMode mode, bool plaintextCopyAllowed);

// What gathering needs to know about the source side.
class IGatherFileSystem {
 public:
  virtual ~IGatherFileSystem() = default;
  // False when the path's attributes cannot be read (it does not exist).
  virtual bool ReadAttributes(const std::string& path, bool& isFolder) = 0;
  // Appends every folder below `folder`, depth first, each ending with a backslash.
  virtual void ListFoldersRecursive(const std::string& folder, std::vector<std::string>& folders) = 0;
  // Appends the folder's own files (sorted), then those of each folder below it
  // in ListFoldersRecursive's order; false on failure.
  virtual bool ListFilesRecursive(const std::string& folder, std::vector<std::string>& files) = 0;

 protected:
  IGatherFileSystem() = default;
  IGatherFileSystem(const IGatherFileSystem&) = default;
  IGatherFileSystem& operator=(const IGatherFileSystem&) = default;
};

struct GatheredItems {
  std::vector<std::string> files;    // in the order they are processed
  std::vector<std::string> folders;  // every selected folder and the folders below it, to mirror
};

// Walks the selected names of `sourceFolder` (ending with a backslash) in
// their order: a folder adds itself, the folders below it and all its files;
// anything else adds itself as a file; a name that no longer exists is passed
// over.
GatheredItems GatherSelection(const std::string& sourceFolder, const std::vector<std::string>& names,
                              IGatherFileSystem& fileSystem);

// `path` with every occurrence of `sourceFolder` replaced by
// `destinationFolder` (exact, case-sensitive): where a folder below the source
// folder, or a file's folder, lies under the destination.
std::string MirroredPath(const std::string& path, const std::string& sourceFolder,
                         const std::string& destinationFolder);

// The bar's upper end: one step per file, and four more for the steps of a
// self-decrypting file after its files.
unsigned ProgressRange(std::size_t fileCount, SealMode mode);

// String-table ids of the messages that depend on the mode.
unsigned NothingToProcessMessage(SealMode mode);
// Modes 0 and 1 only: a self-decrypting file ends with a message of its own.
unsigned CompletionMessage(SealMode mode);
unsigned CancelQuestion(SealMode mode);
