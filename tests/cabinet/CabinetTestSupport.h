// Helpers shared by the cabinet tests: the test data folder, host paths and
// folders ending with the platform's separator.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Absolute path of a file in the shared cabinet test data; fails the test
// loudly when the folder is missing.
std::string CabinetTestData(const std::string& name);

// `name` with backslashes turned into the host's separator.
std::string HostName(const std::string& name);

// A folder path ending with the separator that ExtractCabinet expects.
std::string WithSeparator(const std::string& folder);

std::vector<unsigned char> Bytes(const std::string& text);

// A path from a multibyte (ANSI code page) string, for comparing with what
// std::filesystem lists.
std::filesystem::path NativePath(const std::string& ansi);
