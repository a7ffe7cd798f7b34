#include "SelfDecryptChecks.h"

#include <cstring>

#include "MultibytePath.h"
#include "resource.h"

SelfDecryptInputFault CheckSelfDecryptInputs(const std::string& fileName, const std::string& password) {
  if (fileName.empty()) return SelfDecryptInputFault::EmptyName;
  if (HasForbiddenNameCharacter(fileName)) return SelfDecryptInputFault::ForbiddenNameCharacter;
  if (password.empty() || password.size() > kMaxSelfDecryptPasswordBytes)
    return SelfDecryptInputFault::BadPasswordLength;
  return SelfDecryptInputFault::None;
}

unsigned SelfDecryptInputMessage(SelfDecryptInputFault fault) {
  switch (fault) {
    case SelfDecryptInputFault::EmptyName:
      return IDS_NO_SELF_DECRYPT_NAME;
    case SelfDecryptInputFault::ForbiddenNameCharacter:
      return IDS_BAD_NAME_CHARACTERS;
    case SelfDecryptInputFault::BadPasswordLength:
      return IDS_BAD_PASSWORD_LENGTH;
    case SelfDecryptInputFault::None:
      break;
  }
  return 0;
}

bool IsNameFault(SelfDecryptInputFault fault) {
  return fault == SelfDecryptInputFault::EmptyName || fault == SelfDecryptInputFault::ForbiddenNameCharacter;
}

bool HasForbiddenNameCharacter(const std::string& fileName) {
  static const char kForbidden[] = "\\/:,;*?\"<>|.";
  for (std::size_t at = 0; at < fileName.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(fileName[at]);
    if (IsLeadByte(c) && at + 1 < fileName.size()) {
      ++at;  // its second byte is part of the character
      continue;
    }
    if (c != '\0' && std::strchr(kForbidden, c)) return true;
  }
  return false;
}

std::string StoredNameOf(const std::string& path, const std::string& sourceFolder) {
  if (path.compare(0, sourceFolder.size(), sourceFolder) != 0) return path;
  return path.substr(sourceFolder.size());
}

bool SameIgnoringAsciiCase(const unsigned char* a, const unsigned char* b, std::size_t length) {
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
  for (std::size_t i = 0; i < length; ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}
