// A digest service that is broken: every Md5Hex fails. Linked instead of the
// real one to see what the engine does then.
#include "PasswordKey.h"

int Md5Hex(char*, std::size_t, const void*, std::size_t) { return -1; }
