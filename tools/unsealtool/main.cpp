// unsealtool: opens a self-decrypting file on the command line, through the
// same job as Unsealer's progress dialog, for scripts and for anyone who
// cannot click. Messages are the texts of Unsealer's string table.
//
//   unsealtool unpack SFX --password P [--to DIR] [--overwrite]
//
// Without --to the files go where Unsealer puts them: the folder next to SFX
// named after it. An existing folder is only overwritten with --overwrite.
// Exit status: 0 unpacked, 1 failed, 2 usage, 3 wrong password, 4 not
// overwritten.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ConsoleJobUser.h"
#include "PathBuffer.h"
#include "CancelControl.h"
#include "UnsealJob.h"

namespace {

int Usage() {
  std::fputs("usage: unsealtool unpack SFX --password P [--to DIR] [--overwrite]\n", stderr);
  return 2;
}

std::string FullFolder(const std::string& folder) {
  char full[kPathBufferSize] = {};
  const DWORD length = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full - 1) return {};
  std::string result = full;
  if (result.back() != '\\') result += '\\';
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "unpack") != 0) return Usage();
  std::string program, password, to;
  bool passwordGiven = false, overwrite = false;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--password" && i + 1 < argc) {
      password = argv[++i];
      passwordGiven = true;
    } else if (argument == "--to" && i + 1 < argc) {
      to = argv[++i];
    } else if (argument == "--overwrite") {
      overwrite = true;
    } else if (argument.rfind("--", 0) == 0 || !program.empty()) {
      return Usage();
    } else {
      program = argument;
    }
  }
  if (program.empty() || !passwordGiven) return Usage();

  char fullProgram[kPathBufferSize] = {};
  const DWORD length = GetFullPathNameA(program.c_str(), sizeof fullProgram, fullProgram, nullptr);
  if (length == 0 || length >= sizeof fullProgram) return Usage();
  const std::string output = to.empty() ? std::string() : FullFolder(to);
  if (!to.empty() && output.empty()) return Usage();

  CConsoleJobUser user(overwrite ? CConsoleJobUser::Answers::AlwaysYes : CConsoleJobUser::Answers::AlwaysNo);
  CNeverCancelled noCancel;  // nothing holds or cancels a job on the command line
  CUnsealJob job(user, noCancel, fullProgram, password, output);
  switch (job.Run()) {
    case CUnsealJob::End::Done:
      return 0;
    case CUnsealJob::End::WrongPassword:
      return 3;
    case CUnsealJob::End::Declined:
      return 4;
    case CUnsealJob::End::Failed:
      if (job.ExtractionStatus() != CabinetStatus::Ok)
        std::fprintf(stderr, "unpack: %s\n", CabinetStatusText(job.ExtractionStatus()));
      break;
    case CUnsealJob::End::Cancelled:
      break;
  }
  return 1;
}
