// Where the unseal job puts things.
#pragma once

#include <string>

// The folder a self-decrypting program unpacks into: its own drive and folder,
// its file name without extension, and a backslash (C:\Data\report.exe gives
// C:\Data\report\). Empty when the path has no file name or that name is a
// device's ("con.exe").
std::string OutputFolderFor(const std::string& programPath);

// The work-folder file that receives the payload: "filedecode.tmp" and the process id.
std::string PayloadFilePath(const std::string& workFolder, unsigned processId);

// True when a name read from a container is a bare file name that stays in the
// folder it is joined to: not empty, no separator, drive or stream colon, and
// not "." or "..", and no device name ("COM1.CAB" would open the port).
bool IsBareFileName(const std::string& name);
