// The sealed body as the format defines it, made the slow and obvious way:
// each chunk through a Z4Uzezov of its own, one call per chunk. The tests hold
// the engine's and the chunk loop's bytes against it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "ChunkLoop.h"
#include "Z4Uzezov.h"

// The key of chunk 0, 1, 2, ...
using ChunkKeyFor = std::function<std::vector<unsigned char>(std::size_t chunk)>;

inline std::vector<unsigned char> ChunkByChunk(ChunkDirection direction, const std::vector<unsigned char>& in,
                                               std::size_t chunkSize, const ChunkKeyFor& keyFor) {
  std::vector<unsigned char> out;
  for (std::size_t start = 0, chunk = 0; start < in.size(); start += chunkSize, ++chunk) {
    const std::vector<unsigned char> part(in.begin() + start, in.begin() + std::min(in.size(), start + chunkSize));
    const std::vector<unsigned char> key = keyFor(chunk);
    Z4UD::Z4Uzezov cipher(static_cast<unsigned>(8 * key.size()), key);
    cipher.createKeyStream();
    std::vector<unsigned char> result;
    if (direction == ChunkDirection::Encrypt)
      cipher.encryptStream(result, part);
    else
      cipher.decryptStream(result, part);
    out.insert(out.end(), result.begin(), result.end());
  }
  return out;
}

// Every chunk under the same key, as a sealed file has it.
inline std::vector<unsigned char> ChunkByChunk(ChunkDirection direction, const std::vector<unsigned char>& in,
                                               std::size_t chunkSize, const std::vector<unsigned char>& key) {
  return ChunkByChunk(direction, in, chunkSize, [&key](std::size_t) { return key; });
}
