// The decisions of a self-decrypting start and of checking its result that
// need no window and no disk: which inputs are refused with which message,
// the name each file gets in the cabinet, and how the made program is
// compared with the reference Unsealer.
#pragma once

#include <cstddef>
#include <string>

// Passwords longer than this many bytes are refused.
constexpr std::size_t kMaxSelfDecryptPasswordBytes = 64;

enum class SelfDecryptInputFault { None, EmptyName, ForbiddenNameCharacter, BadPasswordLength };

// The first fault of the file name (without extension) and the password, in
// the order they are checked: name empty, name characters, password length.
SelfDecryptInputFault CheckSelfDecryptInputs(const std::string& fileName, const std::string& password);

// The message for a fault (0 for None), and whether the name's edit is the
// one to focus (else the password's).
unsigned SelfDecryptInputMessage(SelfDecryptInputFault fault);
bool IsNameFault(SelfDecryptInputFault fault);

// Whether the name holds \ / : , ; * ? " < > | or a full stop as a character
// of its own (a double-byte character whose second byte has one of those
// codes does not count).
bool HasForbiddenNameCharacter(const std::string& fileName);

// `path` without its leading `sourceFolder` (which ends with a backslash):
// "sub\\a.txt" for a file one folder down.
std::string StoredNameOf(const std::string& path, const std::string& sourceFolder);

// Whether the first `length` bytes of `a` and `b` agree, the ASCII letters
// A to Z counted equal to a to z.
bool SameIgnoringAsciiCase(const unsigned char* a, const unsigned char* b, std::size_t length);
