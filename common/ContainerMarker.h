// The last 15 bytes of every file that carries a payload container: the
// container's reader and writer look for it there, and the engine's file
// classification tells self-decrypting programs by it. No terminator is stored.
#pragma once

#include <cstddef>

inline constexpr char kContainerMarker[] = "!$be7847d6f53$!";
inline constexpr std::size_t kContainerMarkerLength = sizeof(kContainerMarker) - 1;
