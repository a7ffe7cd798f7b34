// Rules for file names that come from outside (cabinet entries, container
// names, names given to the tools), in code page 932.
#pragma once

#include <string>

// True when the path component `name` (no separators) opens a device on
// Windows instead of a file: CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$
// or CONOUT$ in any case, alone or followed by an extension, with trailing
// dots or blanks ("aux.txt", "COM1.CAB", "con .", "NUL...").
bool IsDeviceName(const std::string& name);

// True when some component of `path` (separated by backslashes or slashes,
// split where a character starts) is a device name.
bool HasDeviceComponent(const std::string& path);

// `name` as the file system compares names: letters folded to capitals,
// ASCII and the double-byte Latin, Greek and Cyrillic letters alike. Two
// names with the same key name the same file.
std::string NameKey(const std::string& name);
