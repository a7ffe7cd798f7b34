// A container appended behind the end of a program file.
//
// Layout (unsigned 32-bit little-endian integers), starting at ContainerOffset,
// the size of the file before the append:
//   NameLength, Name, SaltLength, Salt, CheckLength, PasswordCheck, FileCount,
//   body (the source file unchanged), ContainerOffset, marker "!$be7847d6f53$!".
// The body has no length field: it ends at the 19-byte trailer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ContainerMarker.h"
#include "PathBuffer.h"

class CPayloadFile {
 public:
  static constexpr const char* kMarker = kContainerMarker;
  static constexpr std::size_t kMarkerLength = kContainerMarkerLength;
  static constexpr std::size_t kTrailerLength = 4 + kMarkerLength;
  // Largest fields the reading side has room for.
  static constexpr std::uint32_t kMaxNameLength = kMaxPathLength;
  static constexpr std::uint32_t kMaxSaltLength = 16;
  static constexpr std::uint32_t kMaxCheckLength = 63;

  // Results of ExtractPayload.
  static constexpr int kExtractFailed = 0;
  static constexpr int kExtractOk = 1;
  static constexpr int kExtractCannotCreate = 5;

  // Works on the running program's own file.
  CPayloadFile();
  // Works on `path` (cut to 519 bytes).
  explicit CPayloadFile(const char* path);

  // True when the file ends with the marker.
  bool HasPayload() const;

  // Takes the body out into `outputPath` (or into the container's Name relative
  // to the current folder when absent). Optional buffers receive a copy of the
  // output path, the salt and the password check; `fileCount` receives FileCount.
  // A container whose fields do not fit the reading side's buffers or the file
  // is refused before anything is written.
  int ExtractPayload(const char* outputPath, std::uint32_t* fileCount, char* pathCopy = nullptr,
                     std::size_t pathCopySize = 0, unsigned char* salt = nullptr, std::size_t saltSize = 0,
                     char* check = nullptr, std::size_t checkSize = 0);

  // Appends a container whose body is the file at `sourcePath`. The stored name is
  // `nameOverride` or the source path, without its folder part. Refused when the
  // file already carries a container.
  bool AppendPayload(const char* sourcePath, std::uint32_t fileCount, const char* nameOverride = nullptr,
                     const unsigned char* salt = nullptr, std::size_t saltLength = 0,
                     const char* check = nullptr);

  const char* Path() const { return m_path; }
  // The container's Name after a successful read; empty before.
  const char* Name() const { return m_name; }

 private:
  char m_path[kPathBufferSize] = {};
  char m_name[kPathBufferSize] = {};
};
