// The policy record `ResidentPolicy` that the resident manager publishes in the
// shared-memory section "TESSCOREENC": 92 bytes, little-endian 32-bit fields.
// Sealdesk reads it (ResidentPolicy.h); the resident stand-in for tests writes it.
#pragma once

#include <cstddef>

namespace ResidentPolicy {

inline constexpr char kSectionName[] = "TESSCOREENC";
inline constexpr std::size_t kSize = 92;
inline constexpr std::size_t kLetterCount = 26;  // one byte per drive letter A to Z

// Offsets of the fields.
inline constexpr std::size_t PolicyValid = 0;
inline constexpr std::size_t SelfDecryptAllowed = 4;
inline constexpr std::size_t PlaintextCopyAllowed = 8;
inline constexpr std::size_t PlainSideByKind = 12;
inline constexpr std::size_t PlainSideLetters = 16;  // 26 bytes, then 2 reserved
inline constexpr std::size_t PlainSideKindMask = 44;
inline constexpr std::size_t PlainSideNetwork = 48;
inline constexpr std::size_t SealedSideByKind = 52;
inline constexpr std::size_t SealedSideLetters = 56;  // 26 bytes, then 2 reserved
inline constexpr std::size_t SealedSideKindMask = 84;
inline constexpr std::size_t SealedSideNetwork = 88;

// A letter byte offers its drive only with this value.
inline constexpr unsigned char kLetterOffered = 1;

}  // namespace ResidentPolicy
