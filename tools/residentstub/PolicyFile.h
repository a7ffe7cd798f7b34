// The resident stand-in's policy file: one "Field = value" per line, the field
// names those of the resident manager's record, blank lines and lines starting
// with "#" ignored, fields not given 0.
//
//   PolicyValid = 1
//   SelfDecryptAllowed = 1
//   PlainSideLetters = CDE          (drive letters; each offered with the byte 1)
//   SealedSideByKind = 1
//   SealedSideKindMask = Fixed | Removable   (kind names, or a number such as 0x12)
//   SealedSideNetwork = 0           (flags are 0 or 1)
#pragma once

#include <array>
#include <string>

#include "ResidentPolicyRecord.h"

using PolicyRecordBytes = std::array<unsigned char, ResidentPolicy::kSize>;

// Fills `record` from the file's text. On a bad file returns false with an
// error naming the line and the field ("line 3: PlainSideKindMask: ...").
bool ParsePolicyFile(const std::string& text, PolicyRecordBytes& record, std::string& error);
