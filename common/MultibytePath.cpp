#include "MultibytePath.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }
#else
// Lead bytes of code page 932 (Shift JIS with the Microsoft extensions).
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
#endif

bool IsMidCharacter(const char* s, std::size_t length) {
  std::size_t offset = 0;
  while (offset < length) {
    offset += IsLeadByte(static_cast<unsigned char>(s[offset])) ? 2 : 1;
  }
  return offset != length;
}

const char* FindNextSeparator(const char* s, char b) {
  for (const char* p = s; *p != '\0'; ++p) {
    if (*p == b && !IsMidCharacter(s, static_cast<std::size_t>(p - s))) return p;
  }
  return nullptr;
}

char* FindNextSeparator(char* s, char b) {
  return const_cast<char*>(FindNextSeparator(static_cast<const char*>(s), b));
}

const char* FindLastSeparator(const char* s, char b) {
  const std::size_t length = std::strlen(s);
  for (std::size_t offset = length; offset > 0; --offset) {
    if (s[offset] == b && !IsMidCharacter(s, offset)) return s + offset;
  }
  return s[0] == b ? s : nullptr;
}

char* FindLastSeparator(char* s, char b) {
  return const_cast<char*>(FindLastSeparator(static_cast<const char*>(s), b));
}
