// unsealtool: opens a self-decrypting file on the command line, through the
// same job as Unsealer's progress dialog, for scripts and for anyone who
// cannot click. sealtool unpack runs it with its own arguments:
//
//   unsealtool unpack SFX [--password P | --password-stdin] [--to DIR] [--overwrite]
//
// The command line and the exit codes are sealtool's. A missing file, a file
// without a container and an existing output folder are told apart before
// the job starts; the job's own messages are the texts of Unsealer's string
// table. Without --to the files go where Unsealer puts them: the folder next
// to SFX named after it.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "CancelControl.h"
#include "CommandLine.h"
#include "ConsoleJobUser.h"
#include "PathBuffer.h"
#include "PayloadFile.h"
#include "SecureWipe.h"
#include "Terminal.h"
#include "ToolCommon.h"
#include "UnsealJob.h"
#include "UnsealPaths.h"

namespace {

std::string FullPath(const std::string& path) {
  char full[kPathBufferSize] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full - 1 ? std::string(full) : std::string();
}

// The job's messages on the console; the overwrite question was settled
// before the job started, so it is answered without being shown.
class CToolJobUser : public CConsoleJobUser {
 public:
  CToolJobUser(bool overwrite, bool quiet) : m_overwrite(overwrite), m_quiet(quiet) {}
  bool AskYesNo(unsigned, unsigned, const char*) override { return m_overwrite; }
  void ShowMessage(unsigned textId, unsigned captionId, const char* suffix, JobMessageIcon icon) override {
    if (!m_quiet || icon != JobMessageIcon::Information) CConsoleJobUser::ShowMessage(textId, captionId, suffix, icon);
  }

 private:
  bool m_overwrite;
  bool m_quiet;
};

}  // namespace

int main(int argc, char** argv) {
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
  if (options.command != "unpack") {
    PrintError("unsealtool only unpacks; run sealtool " + options.command);
    return kExitUsage;
  }
  const std::string& given = options.files.front();
  const std::string program = FullPath(given);
  if (program.empty()) {
    PrintError(given + ": the path is too long");
    return kExitFailed;
  }
  if (std::FILE* file = std::fopen(program.c_str(), "rb")) {
    std::fclose(file);
  } else {
    PrintSystemError(given, errno);
    return kExitFailed;
  }
  if (!CPayloadFile(program.c_str()).HasPayload()) {
    PrintError(given + ": not a self-decrypting file");
    return kExitFailed;
  }
  std::string password;
  if (!ObtainPassword(options, password)) return kExitUsage;
  std::string output = options.to.empty() ? OutputFolderFor(program) : FullPath(options.to);
  if (output.empty()) {
    PrintError((options.to.empty() ? given : options.to) + ": no output folder can be made of it; give --to DIR");
    return kExitUsage;
  }
  if (output.back() != '\\') output += '\\';
  const DWORD attributes = GetFileAttributesA(output.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !options.overwrite) {
    PrintError(output + ": exists; nothing unpacked (give --overwrite to replace files in it)");
    return kExitNotOverwritten;
  }
  CToolJobUser user(options.overwrite, options.quiet);
  CNeverCancelled noCancel;  // nothing holds or cancels a job on the command line
  CUnsealJob job(user, noCancel, program, password, output);
  const CUnsealJob::End end = job.Run();
  Z4UD::SecureWipe(password.data(), password.size());
  switch (end) {
    case CUnsealJob::End::Done:
      return kExitOk;
    case CUnsealJob::End::WrongPassword:
      PrintError(given + ": wrong password");
      return kExitWrongPassword;
    case CUnsealJob::End::Declined:
      return kExitNotOverwritten;
    case CUnsealJob::End::Failed:
    case CUnsealJob::End::Cancelled:
      break;
  }
  PrintError(given + ": not unpacked into " + output);
  return kExitFailed;
}
