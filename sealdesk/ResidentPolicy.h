// What the resident manager's policy allows Sealdesk: the drives and network
// item of each side of the main window, and two rights. Everything is off and
// empty when the section is absent or holds no valid policy.
#pragma once

#include <cstdint>

#include "DriveProbe.h"

struct ResidentPolicyGrants {
  std::uint32_t plainSideDrives = 0;  // bit n: drive letter A + n
  bool plainSideNetwork = false;
  std::uint32_t sealedSideDrives = 0;
  bool sealedSideNetwork = false;
  bool selfDecryptAllowed = false;
  bool plaintextCopyAllowed = false;
};

// Decodes the 92-byte record (ResidentPolicyRecord.h). A side chosen by kind
// classifies every letter A to Z through the probe. Returns false, leaving
// everything off, when the record's PolicyValid is 0.
bool DecodeResidentPolicy(const unsigned char* record, const CDriveProbe& probe, ResidentPolicyGrants& policy);

#ifdef _WIN32
// Reads the section "TESSCOREENC" read-only, against this machine's drives.
// Returns 1 when a valid policy was read, else 0 with everything off.
int ReadResidentPolicy(ResidentPolicyGrants& policy);
#endif
