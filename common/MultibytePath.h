// Splitting of multibyte (code page 932) paths at backslashes.
//
// The second byte of a double-byte character can have the backslash's code
// (0x5C), so a byte only counts as a separator when it starts a character. That
// is decided by walking from the start of the string over whole characters.
#pragma once

#include <cstddef>

// True when `c` is a lead byte of the system's multibyte code page.
bool IsLeadByte(unsigned char c);

// True when the byte at offset `length` of `s` is not the first byte of a character.
bool IsMidCharacter(const char* s, std::size_t length);

// First position in `s` holding `b` that starts a character, or nullptr.
// Boundaries are measured from `s`, so `s` itself must start a character.
const char* FindNextSeparator(const char* s, char b);
char* FindNextSeparator(char* s, char b);

// Last position in zero-terminated `s` holding `b` that starts a character, or nullptr.
const char* FindLastSeparator(const char* s, char b);
char* FindLastSeparator(char* s, char b);
