#include "ResidentPolicy.h"

#include "DriveClassification.h"
#include "ResidentPolicyRecord.h"

namespace {

namespace Record = ResidentPolicy;

std::uint32_t ReadU32(const unsigned char* record, std::size_t offset) {
  return static_cast<std::uint32_t>(record[offset]) | static_cast<std::uint32_t>(record[offset + 1]) << 8 |
         static_cast<std::uint32_t>(record[offset + 2]) << 16 | static_cast<std::uint32_t>(record[offset + 3]) << 24;
}

struct SideFields {
  std::size_t byKind, letters, kindMask, network;
};

std::uint32_t DriveSet(const unsigned char* record, const SideFields& side, const CDriveProbe& probe) {
  std::uint32_t drives = 0;
  const std::uint32_t kindMask = ReadU32(record, side.kindMask);
  const bool byKind = ReadU32(record, side.byKind) != 0;
  for (std::size_t n = 0; n < Record::kLetterCount; ++n) {
    bool offered;
    if (byKind) {
      const char drive[2] = {static_cast<char>('A' + n), '\0'};
      offered = (ClassifyDrive(drive, probe) & kindMask) != 0;
    } else {
      offered = record[side.letters + n] == Record::kLetterOffered;
    }
    if (offered) drives |= std::uint32_t{1} << n;
  }
  return drives;
}

}  // namespace

bool DecodeResidentPolicy(const unsigned char* record, const CDriveProbe& probe, ResidentPolicyGrants& policy) {
  policy = ResidentPolicyGrants{};
  if (ReadU32(record, Record::PolicyValid) == 0) return false;
  policy.selfDecryptAllowed = ReadU32(record, Record::SelfDecryptAllowed) != 0;
  policy.plaintextCopyAllowed = ReadU32(record, Record::PlaintextCopyAllowed) != 0;
  const SideFields plain{Record::PlainSideByKind, Record::PlainSideLetters, Record::PlainSideKindMask,
                         Record::PlainSideNetwork};
  const SideFields sealed{Record::SealedSideByKind, Record::SealedSideLetters, Record::SealedSideKindMask,
                          Record::SealedSideNetwork};
  policy.plainSideDrives = DriveSet(record, plain, probe);
  policy.plainSideNetwork = ReadU32(record, plain.network) != 0;
  policy.sealedSideDrives = DriveSet(record, sealed, probe);
  policy.sealedSideNetwork = ReadU32(record, sealed.network) != 0;
  return true;
}
