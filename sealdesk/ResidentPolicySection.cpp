// Reads the resident manager's section. Sealdesk never writes it, so it is
// opened and mapped for reading only, and only the record's 92 bytes are mapped
// (a shorter section fails to map and counts as absent).
#include <windows.h>

#include <cstring>

#include "DriveClassification.h"
#include "ResidentPolicy.h"
#include "ResidentPolicyRecord.h"
#include "UniqueHandle.h"

int ReadResidentPolicy(ResidentPolicyGrants& policy) {
  policy = ResidentPolicyGrants{};
  unsigned char record[ResidentPolicy::kSize];
  const CKernelHandle section(OpenFileMappingA(FILE_MAP_READ, FALSE, ResidentPolicy::kSectionName));
  if (!section) return 0;
  const void* view = MapViewOfFile(section.Get(), FILE_MAP_READ, 0, 0, sizeof(record));
  if (view == nullptr) return 0;
  std::memcpy(record, view, sizeof(record));
  UnmapViewOfFile(view);
  return DecodeResidentPolicy(record, SystemDriveProbe(), policy) ? 1 : 0;
}
