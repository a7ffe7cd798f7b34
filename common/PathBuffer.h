#pragma once

#include <cstddef>

// Paths are held in buffers of this size: at most 519 bytes and a terminating zero.
constexpr std::size_t kPathBufferSize = 520;
constexpr std::size_t kMaxPathLength = kPathBufferSize - 1;
