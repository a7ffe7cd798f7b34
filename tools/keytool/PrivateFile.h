// The private key file is opened for writing readable by its owner only where
// the file system has owners and modes.
#pragma once

#include <cstdio>

// Creates or truncates `path` for binary writing; on POSIX with mode 0600,
// also when it existed with another mode. Null with errno set on failure.
std::FILE* OpenPrivateFile(const char* path);
