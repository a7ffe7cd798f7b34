// Helpers for the Windows-only tests of the shared foundations.
#pragma once

#include <windows.h>

#include <string>

// What FormatMessageA says for `code` in the user's language, trimmed: the
// expected start of an error text, whatever language the system speaks.
std::string SystemText(DWORD code);

std::string CurrentDirectory();

// Replaces every "{key}" in `text`.
std::string Expand(std::string text, const std::string& key, const std::string& value);

bool MakeFile(const std::string& path, const std::string& content);
std::string FileContent(const std::string& path);  // empty when it cannot be read
bool PathExists(const std::string& path);
bool FolderExists(const std::string& path);
// Removes a folder with everything in it (multibyte names included).
void RemoveTree(const std::string& folder);

// Code page 932 names whose second byte is the backslash's code.
#define HYOU "\x95\x5C"  // 表
#define SO "\x83\x5C"    // ソ
