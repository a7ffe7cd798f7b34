// Reading cabinets: the file list, and the data of each file through the
// folder's decoder. ExtractCabinet unpacks a whole cabinet into a folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CabinetSystem.h"
#include "CancelControl.h"

enum class CabinetStatus {
  Ok,
  OpenFailed,       // the cabinet file cannot be opened
  NotCabinet,       // wrong signature or version, short header
  Corrupt,          // damaged header, entries or data
  BadChecksum,      // a data block does not match its checksum
  NeedsNextCabinet, // data continues in another cabinet of a set
  UnknownCompression,
  UnsafeName,       // a name would reach outside the output folder, names a device or is too long
  NameCollision,    // two names differ only in case, or a file is named like a folder
  BadRange,         // an entry's bytes lie outside its folder or overlap another entry's
  NoSpace,          // the unpacked files would not fit on the output volume
  CreateFailed,     // an output file cannot be created
  WriteFailed,
  Stopped,          // the per-file callback or the cancel control asked to stop
};

struct CabinetEntry {
  std::string name;
  std::uint32_t size = 0;
  std::uint32_t folderOffset = 0;  // where the file's bytes start in its folder's output
  std::uint16_t folder = 0;
  CabinetFileInfo info;            // attributes as stored, unmasked
};

struct CabinetFolder {
  std::uint32_t dataOffset = 0;
  std::uint16_t blockCount = 0;
  std::uint16_t compression = 0;
};

class CCabinetReader {
 public:
  explicit CCabinetReader(CCabinetSystem& system);
  ~CCabinetReader();
  CCabinetReader(const CCabinetReader&) = delete;
  CCabinetReader& operator=(const CCabinetReader&) = delete;

  // Reads and checks header, folder and file entries.
  CabinetStatus Open(const char* path);

  const std::vector<CabinetEntry>& Files() const { return m_files; }
  const std::vector<CabinetFolder>& Folders() const { return m_folders; }
  // How many bytes folder `index` decodes to, from its data block headers.
  CabinetStatus FolderOutputSize(std::size_t index, std::uint64_t& total);

  // Writes the bytes of file `index` to `out`. Files are cheapest in cabinet
  // order; going back in a folder decodes it again from its start. With a
  // cancel control, its SafePoint is called before each data block is
  // written; when it says stop, so does this (Stopped).
  CabinetStatus ExtractFile(std::size_t index, CabinetFileHandle* out, ICancelControl* cancel = nullptr);

 private:
  class CFolderStream;

  CabinetStatus ReadEntries();
  CabinetStatus ReadName(std::string& name);

  CCabinetSystem& m_system;
  CabinetFileHandle* m_file = nullptr;
  std::uint8_t m_dataReserve = 0;
  std::vector<CabinetFolder> m_folders;
  std::vector<CabinetEntry> m_files;
  std::unique_ptr<CFolderStream> m_stream;
};

// Signature "MSCF" and format version 1.3 at the start of the file.
bool IsCabinetFile(CCabinetSystem& system, const char* path);

// True when `name` may be joined to `outputFolder`: no ".." (or other
// all-dots) component, no drive or stream colon, no leading separator, no
// device name (CON, aux.txt, COM1 ...), and the joined path within `limits`
// and the 520-byte path buffer.
bool IsSafeCabinetName(const char* outputFolder, const char* name,
                       CabinetPathLimits limits = kWindowsPathLimits);

// Everything ExtractCabinetWith checks before it writes: the names, names
// that only differ in case, each entry's range in its folder (inside it, not
// overlapping another), and the free space of the output volume.
CabinetStatus CheckCabinetEntries(CCabinetSystem& system, CCabinetReader& reader, const char* outputFolder);

// A short English text for a status.
const char* CabinetStatusText(CabinetStatus status);

// Called once per file after it was created; -1 stops the extraction.
using CabinetFileCallback = int (*)(void* context);

// Unpacks every file of the cabinet at `cabinetPath` into `outputFolder` (which
// ends with a backslash), recreating sub-folders, times and attributes. True
// only when every file was unpacked. `cancel`, when given, may hold or stop
// the extraction between data blocks, so also within one large file.
//
// Nothing is written before every entry passed CheckCabinetEntries. Each file
// is written under a scratch name beside its place and renamed into place
// when complete. A failure part-way removes the files and folders this
// extraction created (files it replaced keep their new contents); a stop by
// the callback or the cancel control keeps the files completed before it.
bool ExtractCabinet(const char* outputFolder, const char* cabinetPath, CabinetFileCallback callback, void* context,
                    ICancelControl* cancel = nullptr);

// The same over any I/O system, telling why it failed.
CabinetStatus ExtractCabinetWith(CCabinetSystem& system, const char* outputFolder, const char* cabinetPath,
                                 CabinetFileCallback callback, void* context, ICancelControl* cancel = nullptr);
