#include "SealedFileFormat.h"

#include <cstring>

#include "StdioFile.h"

using namespace SealedFile;

void FormatSealedHeader(const char* digest, unsigned char (&out)[kHeaderSize]) {
  std::memset(out, 0, sizeof out);
  std::memcpy(out, kMagic, kMagicLength);
  std::memcpy(out + kDigestOffset, digest, kDigestLength);
}

bool ParseSealedHeader(const unsigned char* data, std::size_t size, SealedFileHeader& header) {
  if (data == nullptr || size < kHeaderSize) return false;
  if (std::memcmp(data, kMagic, kMagicLength) != 0) return false;
  std::memcpy(header.keyDigest, data + kDigestOffset, kDigestLength);
  return true;
}

bool IsKeyDigestText(const char* digest) {
  for (std::size_t i = 0; i < kDigestLength; ++i) {
    const char c = digest[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

FileKind ClassifyContents(std::uint64_t fileSize, const unsigned char* head, std::size_t headSize,
                          const unsigned char* tail, std::size_t tailSize) {
  if (fileSize < kHeaderSize) return Plain;
  if (tail != nullptr && tailSize >= kContainerMarkerLength &&
      std::memcmp(tail + tailSize - kContainerMarkerLength, kContainerMarker, kContainerMarkerLength) == 0)
    return SelfDecrypting;
  if (head != nullptr && headSize >= kMagicLength && std::memcmp(head, kMagic, kMagicLength) == 0) return Sealed;
  return Plain;
}

FileKind ClassifyPath(const char* path) {
  CStdioFile file(path, "rb");
  if (!file.IsOpen()) return FileUnreadable;
  const std::int64_t size = file.SeekEnd();
  if (size < static_cast<std::int64_t>(kHeaderSize)) return Plain;

  unsigned char tail[kContainerMarkerLength];
  if (!file.Seek(-static_cast<std::int64_t>(sizeof tail), SEEK_END) || !file.Read(tail, sizeof tail)) return Plain;
  unsigned char head[kHeaderSize];
  const bool haveHead = file.Seek(0, SEEK_SET) && file.Read(head, sizeof head);
  return ClassifyContents(static_cast<std::uint64_t>(size), haveHead ? head : nullptr, haveHead ? sizeof head : 0, tail,
                          sizeof tail);
}

bool IsTruncatedSealedHead(std::uint64_t fileSize, const unsigned char* head, std::size_t headSize) {
  return fileSize < kHeaderSize && fileSize >= kMagicLength && head != nullptr && headSize >= kMagicLength &&
         std::memcmp(head, kMagic, kMagicLength) == 0;
}

bool IsTruncatedSealedFile(const char* path) {
  CStdioFile file(path, "rb");
  if (!file.IsOpen()) return false;
  const std::int64_t size = file.SeekEnd();
  unsigned char head[kMagicLength];
  return size >= 0 && file.Seek(0, SEEK_SET) && file.Read(head, sizeof head) &&
         IsTruncatedSealedHead(static_cast<std::uint64_t>(size), head, sizeof head);
}
