#include <windows.h>

#include "CompanyKeyMaterial.h"
#include "MultibytePath.h"
#include "PathBuffer.h"

std::string ProgramFolder() {
  char path[kPathBufferSize] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return std::string();
  char* last = FindLastSeparator(path, '\\');
  if (last == nullptr) return std::string();
  last[1] = '\0';
  return path;
}
