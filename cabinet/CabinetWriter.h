// Writing cabinets: one MSZIP folder per file, set id 12345, checksummed data
// blocks. The cabinet file is written when the cabinet is finished.
#pragma once

#include "CabinetSystem.h"
#include "CancelControl.h"

// The writer's context; created by CreateCabinet, released by FinishCabinet or
// by a failed AddFile.
struct CabinetWriter;

// Splits `path` into folder, base name and extension (dropped); the cabinet
// will be the folder's base name + ".cab". False when the folder or the file
// name is longer than 255 bytes or the context cannot be made.
bool CreateCabinet(const char* path, CabinetWriter** context);

// Adds the file at `sourcePath` (absolute, so that the current folder never
// matters), stored under `storedName`, in a folder of its own. The stored name
// is at most 255 bytes, the source path at most 519. `cancel`, when given, is
// asked before each 32 KB block is read, so a large file can be held or
// stopped within itself; a stop counts as a failure. On failure the context is
// released and must not be used again.
bool AddFileAs(const char* sourcePath, const char* storedName, CabinetWriter* context,
               ICancelControl* cancel = nullptr);

// AddFileAs with the same string as source path and stored name, the source
// thus opened relative to the current folder.
bool AddFile(const char* name, CabinetWriter* context);

// Writes the cabinet file and releases the context, also when writing fails.
bool FinishCabinet(CabinetWriter* context);

// Releases the context without writing the cabinet (a cancelled job).
void AbandonCabinet(CabinetWriter* context);

struct CabinetWriterOptions {
  CCabinetSystem* system = nullptr;  // nullptr: the platform's files
  unsigned threads = 0;              // compressing threads; 0: one per processor and one more
  int level = 6;                     // deflate level
};

bool CreateCabinetWith(const CabinetWriterOptions& options, const char* path, CabinetWriter** context);
