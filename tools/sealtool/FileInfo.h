// sealtool info: what each file is, with a sealed file's key digest or a
// self-decrypting file's container fields. The same lines on every platform.
#pragma once

#include <string>
#include <vector>

// `nullDevice`: where the container's body is sent while its fields are read
// ("NUL" or "/dev/null"). 0 when every file could be read, else 1.
int PrintFileInfo(const std::vector<std::string>& files, const char* nullDevice);
