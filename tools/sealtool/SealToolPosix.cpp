// sealtool on POSIX hosts: the commands of the Windows tool with the same
// options, outputs and exit codes, on the same container, cipher, chunk loop
// and cabinet code, with UTF-8 file names (cabinets keep code page 932) and
// English messages naming the path and the reason.
#include <clocale>
#include <cstdio>

#include "CommandLine.h"
#include "FileInfo.h"
#include "ToolCommon.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // strerror in the user's language, iconv sees the names as given
  ToolOptions options;
  std::string text;
  switch (ParseCommandLine(argc, argv, options, text)) {
    case ParseOutcome::Help:
      std::fputs(text.c_str(), stdout);
      return kExitOk;
    case ParseOutcome::Usage:
      std::fputs(text.c_str(), stderr);
      return kExitUsage;
    case ParseOutcome::Run:
      break;
  }
  if (options.command == "info") return PrintFileInfo(options.files, "/dev/null");
  if (options.command == "unpack") return RunUnpack(options);
  if (options.command == "pack") return RunPack(options);
  return RunSealOrOpen(options);
}
