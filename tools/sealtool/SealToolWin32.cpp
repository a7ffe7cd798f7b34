// sealtool: Sealdesk's engine on the command line (Windows).
//
//   sealtool seal [--keys DIR] [--overwrite | --skip] FILE... --to DIR
//   sealtool open [--keys DIR] [--overwrite | --skip] FILE... --to DIR
//   sealtool info FILE...
//   sealtool pack OUT.EXE [--password P | --password-stdin] [--unsealer EXE] [--overwrite] FILE|FOLDER...
//   sealtool unpack SFX [--password P | --password-stdin] [--to DIR] [--overwrite]
//
// The command line, its help and the exit codes are shared with the POSIX
// build (CommandLine.cpp). seal and open run the same engine as Sealdesk's
// encrypt and decrypt modes; pack runs Sealdesk's self-decrypting maker.
//
// unpack opens a self-decrypting file through Unsealer's own job. That job is
// built with Unsealer's engine, which cannot share a program with Sealdesk's,
// so unpack hands its arguments to unsealtool.exe beside this program.
#include <windows.h>

#include <string>

#include "SealToolCommands.h"
#include "ToolCommon.h"
#include "UniqueHandle.h"

namespace {

// Runs unsealtool.exe from this program's folder with the same arguments and
// returns its exit status.
int RunUnsealTool() {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string tool = program;
  tool.resize(tool.find_last_of('\\') + 1);
  tool += "unsealtool.exe";
  // The command line starts with our own program name, which we replace.
  std::string arguments = GetCommandLineA();
  std::size_t rest = 0;
  if (!arguments.empty() && arguments[0] == '"') {
    rest = arguments.find('"', 1);
    rest = rest == std::string::npos ? arguments.size() : rest + 1;
  } else {
    rest = arguments.find(' ');
    if (rest == std::string::npos) rest = arguments.size();
  }
  std::string commandLine = "\"" + tool + "\"" + arguments.substr(rest);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(tool.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    PrintError("cannot start " + tool + " (keep it beside sealtool.exe)");
    return kExitFailed;
  }
  const CKernelHandle thread(process.hThread), child(process.hProcess);
  WaitForSingleObject(child.Get(), INFINITE);
  DWORD code = kExitFailed;
  GetExitCodeProcess(child.Get(), &code);
  return static_cast<int>(code);
}

}  // namespace

int RunUnpack(const ToolOptions&) { return RunUnsealTool(); }

int main(int argc, char** argv) { return RunSealTool(argc, argv, "NUL"); }
