#include "PrivateFile.h"

// Windows files carry the folder's access control list; the tool adds none.
std::FILE* OpenPrivateFile(const char* path) { return std::fopen(path, "wb"); }
