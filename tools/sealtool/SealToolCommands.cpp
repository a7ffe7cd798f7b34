#include "SealToolCommands.h"

#include "CommandLine.h"
#include "FileInfo.h"
#include "ToolCommon.h"

int RunSealTool(int argc, char** argv, const char* nullDevice) {
  ToolOptions options;
  int exitCode = kExitOk;
  if (!ParseOrExplain(argc, argv, options, exitCode)) return exitCode;
  if (options.command == "info") return PrintFileInfo(options.files, nullDevice);
  if (options.command == "unpack") return RunUnpack(options);
  if (options.command == "pack") return RunPack(options);
  return RunSealOrOpen(options);
}
