// A sealed file's bytes between two open streams: the 45-byte header and the
// chunk loop of the cipher file engine, so that both platforms write and read
// the same bytes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ChunkLoop.h"
#include "SealedFileFormat.h"

// The header's key digest for `key` (32 lowercase hex characters); empty when
// the digest fails.
std::string KeyDigestOf(const std::vector<unsigned char>& key);

// Writes the header for `key` and the ciphertext of the rest of `in`.
ChunkLoopResult WriteSealed(std::FILE* in, std::FILE* out, const std::vector<unsigned char>& key);

// Reads the header from `in`; false when it is short or not a sealed header.
bool ReadSealedHeader(std::FILE* in, SealedFileHeader& header);
// Writes the plaintext of the rest of `in` (after its header) to `out`.
ChunkLoopResult WriteOpened(std::FILE* in, std::FILE* out, const std::vector<unsigned char>& key);

// The reason for a failed loop, for a message.
const char* ChunkLoopReason(ChunkLoopResult result);
