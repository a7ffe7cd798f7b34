// MD5 as lowercase hex, to compare unpacked files with published digests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string Md5Hex(const std::vector<unsigned char>& data);
