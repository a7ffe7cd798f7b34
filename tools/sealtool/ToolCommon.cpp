#include "ToolCommon.h"

#include <cstdio>
#include <cstring>

void PrintError(const std::string& text) { std::fprintf(stderr, "sealtool: %s\n", text.c_str()); }

void PrintSystemError(const std::string& path, int error) { PrintError(path + ": " + std::strerror(error)); }
