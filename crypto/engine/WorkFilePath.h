// The work folder both programs keep their temporary files in, and the
// engine's work file inside it.
#pragma once

#include <string>

// The work folder for a TEMP value: the value, a backslash unless its last
// backslash (multibyte-aware) is its final character, then "TSV4TMP\". An
// empty or missing value gives "\TSV4TMP\", the folder at the root of the
// current drive.
std::string WorkFolderFor(const std::string& temp);

// Work folder for this process's TEMP, created when missing (an existing folder
// is fine), ending with a separator. Empty when the path would not fit a
// 520-byte buffer. On POSIX: TSV4TMP-<uid> in $TMPDIR (or /tmp), the user's
// own (mode 0700, no link), so that no other user can reach the plaintext in it.
std::string WorkFolder();
