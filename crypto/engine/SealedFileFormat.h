// The sealed file format and the file classification, in one place.
//
// A sealed file is a 45-byte header followed by the Z4Uzezov ciphertext of the
// plaintext (same length). The key stream restarts at byte 0 of every chunk of
// kChunkSize plaintext bytes, so the ciphertext depends on the chunk size.
//
//   offset  size  field
//        0    13  magic "$be7847d6f53$", no terminator
//       13    32  KeyDigest: Md5Hex of the key bytes, lowercase hex, no terminator
//       45     n  body
//
// Everything here works on bytes in memory and is shared by both programs, the
// tools and the fuzz target. The header is untrusted input: every read is
// bounded by the size the caller passes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ContainerMarker.h"

namespace SealedFile {

inline constexpr char kMagic[] = "$be7847d6f53$";
inline constexpr std::size_t kMagicLength = sizeof(kMagic) - 1;
inline constexpr std::size_t kDigestOffset = kMagicLength;
inline constexpr std::size_t kDigestLength = 32;
inline constexpr std::size_t kHeaderSize = kDigestOffset + kDigestLength;
// Plaintext bytes per key stream. A format constant: every reader and writer
// must use it, whatever memory they have.
inline constexpr std::size_t kChunkSize = 10'240'000;

}  // namespace SealedFile

// The kind of a file; the values are also the low bits of an engine's allowed mask.
enum FileKind : int {
  FileUnreadable = 0,  // could not be opened for reading
  Plain = 1,           // anything else, and every file shorter than a sealed header
  Sealed = 2,          // starts with the magic
  SelfDecrypting = 4,  // ends with the container marker (wins over the magic)
};

struct SealedFileHeader {
  char keyDigest[SealedFile::kDigestLength];  // as stored: not terminated, not checked
};

// Writes the 45 header bytes for `digest` (32 characters) into `out`.
void FormatSealedHeader(const char* digest, unsigned char (&out)[SealedFile::kHeaderSize]);

// Reads a header from the first `size` bytes of `data`. False when fewer than
// 45 bytes are given or the magic is missing; `header` is then untouched.
bool ParseSealedHeader(const unsigned char* data, std::size_t size, SealedFileHeader& header);

// True when `digest` is 32 lowercase hexadecimal characters, as Md5Hex writes them.
bool IsKeyDigestText(const char* digest);

// The classification rule. `head` holds the first `headSize` bytes of a file of
// `fileSize` bytes, `tail` its last `tailSize` bytes; missing bytes count as
// not matching. Files shorter than the header are Plain whatever they hold.
FileKind ClassifyContents(std::uint64_t fileSize, const unsigned char* head, std::size_t headSize,
                          const unsigned char* tail, std::size_t tailSize);

// Opens, reads the needed bytes and closes `path` (portable stdio).
FileKind ClassifyPath(const char* path);

// True for a file of `fileSize` bytes that begins with the magic but is too
// short to hold a sealed header: a sealed file cut off, which opening must
// refuse rather than take for plain. (Damage inside the body cannot be told:
// the format has no length and no integrity tag.)
bool IsTruncatedSealedHead(std::uint64_t fileSize, const unsigned char* head, std::size_t headSize);
bool IsTruncatedSealedFile(const char* path);
