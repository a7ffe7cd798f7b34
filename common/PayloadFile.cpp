#include "PayloadFile.h"

#include <cstring>

#include "CopyBuffer.h"
#include "MultibytePath.h"
#include "StdioFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

void CopyPath(char* target, std::size_t targetSize, const char* source) {
  if (targetSize == 0) return;
  std::size_t length = std::strlen(source);
  if (length > targetSize - 1) length = targetSize - 1;
  std::memcpy(target, source, length);
  target[length] = '\0';
}

// The parsed header of a container, every length already checked against the file.
struct ContainerHeader {
  char name[kPathBufferSize] = {};
  unsigned char salt[CPayloadFile::kMaxSaltLength] = {};
  char check[CPayloadFile::kMaxCheckLength + 1] = {};
  std::uint32_t fileCount = 0;
  std::int64_t bodyEnd = 0;  // the body runs from the current position up to here
};

// Reads a length field and checks that it and `length` more bytes plus the
// FileCount field still lie before the end of the body.
bool ReadLength(CStdioFile& file, std::int64_t bodyEnd, std::uint32_t limit, std::uint32_t& length) {
  if (!file.ReadU32(length) || length > limit) return false;
  return file.Tell() + length + 4 <= bodyEnd;
}

bool ReadHeader(CStdioFile& file, ContainerHeader& header) {
  const std::int64_t size = file.SeekEnd();
  if (size < static_cast<std::int64_t>(CPayloadFile::kTrailerLength)) return false;
  header.bodyEnd = size - CPayloadFile::kTrailerLength;

  std::uint32_t containerOffset = 0;
  char marker[CPayloadFile::kMarkerLength] = {};
  if (!file.Seek(header.bodyEnd, SEEK_SET) || !file.ReadU32(containerOffset) ||
      !file.Read(marker, sizeof marker) || std::memcmp(marker, CPayloadFile::kMarker, sizeof marker) != 0)
    return false;
  if (containerOffset > header.bodyEnd || !file.Seek(containerOffset, SEEK_SET)) return false;

  std::uint32_t length = 0;
  if (!ReadLength(file, header.bodyEnd, CPayloadFile::kMaxNameLength, length) ||
      !file.Read(header.name, length))
    return false;
  if (!ReadLength(file, header.bodyEnd, CPayloadFile::kMaxSaltLength, length) ||
      !file.Read(header.salt, length))
    return false;
  if (!ReadLength(file, header.bodyEnd, CPayloadFile::kMaxCheckLength, length) ||
      !file.Read(header.check, length))
    return false;
  return file.ReadU32(header.fileCount);
}

}  // namespace

CPayloadFile::CPayloadFile() {
#ifdef _WIN32
  GetModuleFileNameA(nullptr, m_path, sizeof m_path);
#else
  const ssize_t length = readlink("/proc/self/exe", m_path, sizeof m_path - 1);
  m_path[length > 0 ? length : 0] = '\0';
#endif
}

CPayloadFile::CPayloadFile(const char* path) { CopyPath(m_path, sizeof m_path, path ? path : ""); }

bool CPayloadFile::HasPayload() const {
  CStdioFile file(m_path, "rb");
  if (!file.IsOpen() || !file.Seek(-static_cast<std::int64_t>(kMarkerLength), SEEK_END)) return false;
  char marker[kMarkerLength] = {};
  return file.Read(marker, sizeof marker) && std::memcmp(marker, kMarker, sizeof marker) == 0;
}

int CPayloadFile::ExtractPayload(const char* outputPath, std::uint32_t* fileCount, char* pathCopy,
                                 std::size_t pathCopySize, unsigned char* salt, std::size_t saltSize,
                                 char* check, std::size_t checkSize) {
  CStdioFile input(m_path, "rb");
  if (!input.IsOpen()) return kExtractFailed;
  ContainerHeader header;
  if (!ReadHeader(input, header)) return kExtractFailed;

  CopyPath(m_name, sizeof m_name, header.name);
  if (salt) std::memcpy(salt, header.salt, saltSize < sizeof header.salt ? saltSize : sizeof header.salt);
  if (check) std::strncpy(check, header.check, checkSize);
  if (fileCount) *fileCount = header.fileCount;

  const char* output = outputPath ? outputPath : m_name;
  if (std::strlen(output) > kMaxPathLength) return kExtractFailed;
  if (pathCopy) CopyPath(pathCopy, pathCopySize, output);

  CStdioFile out(output, "wb");
  if (!out.IsOpen()) return kExtractCannotCreate;

  CCopyBuffer buffer;
  for (std::int64_t remaining = header.bodyEnd - input.Tell(); remaining > 0;) {
    const std::size_t piece =
        remaining < static_cast<std::int64_t>(buffer.Size()) ? static_cast<std::size_t>(remaining) : buffer.Size();
    if (!input.Read(buffer.Data(), piece) || !out.Write(buffer.Data(), piece)) return kExtractFailed;
    remaining -= static_cast<std::int64_t>(piece);
  }
  return out.Close() ? kExtractOk : kExtractFailed;
}

bool CPayloadFile::AppendPayload(const char* sourcePath, std::uint32_t fileCount, const char* nameOverride,
                                 const unsigned char* salt, std::size_t saltLength, const char* check) {
  if (!sourcePath || HasPayload()) return false;

  const char* name = nameOverride ? nameOverride : sourcePath;
  if (const char* separator = FindLastSeparator(name, '\\')) name = separator + 1;
  const std::size_t nameLength = std::strlen(name);
  const std::size_t checkLength = check ? std::strlen(check) : 0;
  // Never write a container the reading side would refuse.
  if (nameLength > kMaxNameLength || saltLength > kMaxSaltLength || checkLength > kMaxCheckLength ||
      (saltLength > 0 && !salt))
    return false;

  CStdioFile target(m_path, "ab");
  if (!target.IsOpen()) return false;
  CStdioFile source(sourcePath, "rb");
  if (!source.IsOpen()) return false;

  const std::int64_t containerOffset = target.SeekEnd();
  if (containerOffset < 0 || containerOffset > 0xFFFFFFFFLL) return false;

  bool ok = target.WriteU32(static_cast<std::uint32_t>(nameLength)) && target.Write(name, nameLength) &&
            target.WriteU32(static_cast<std::uint32_t>(saltLength)) && target.Write(salt, saltLength) &&
            target.WriteU32(static_cast<std::uint32_t>(checkLength)) && target.Write(check, checkLength) &&
            target.WriteU32(fileCount);
  if (!ok) return false;

  CCopyBuffer buffer;
  for (;;) {
    const std::size_t got = std::fread(buffer.Data(), 1, buffer.Size(), source.Get());
    if (got > 0 && !target.Write(buffer.Data(), got)) return false;
    if (got < buffer.Size()) {
      if (std::ferror(source.Get())) return false;
      break;
    }
  }
  ok = target.WriteU32(static_cast<std::uint32_t>(containerOffset)) && target.Write(kMarker, kMarkerLength);
  return target.Close() && ok;
}
