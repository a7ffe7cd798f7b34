// Stored names of cabinets are code page 932 with backslashes; the native
// file system's names are UTF-8 with slashes. Conversion in both directions,
// and the test a converted name must pass before anything is written.
#pragma once

#include <string>

// False when `name` holds bytes that are no code page 932 text (or no UTF-8).
// Separators are converted too: backslash to slash and back.
bool StoredNameToUtf8(const std::string& stored, std::string& utf8);
bool Utf8ToStoredName(const std::string& utf8, std::string& stored);

// A relative UTF-8 path that stays below the folder it is joined to: not
// empty, no leading slash, no empty, "." or ".." (or other all-dot)
// component, no colon (a drive or stream on Windows), no control character.
bool IsSafeRelativeUtf8Name(const std::string& name);
