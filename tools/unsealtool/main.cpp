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
#include <memory>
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
// before the job started, so it is answered without being shown. Progress is
// sealtool's: a bar on a terminal, a line per file with --verbose.
class CToolJobUser : public CConsoleJobUser {
 public:
  explicit CToolJobUser(const ToolOptions& options) : m_options(options) {}
  bool AskYesNo(unsigned, unsigned, const char*) override { return m_options.overwrite; }
  void ShowMessage(unsigned textId, unsigned captionId, const char* suffix, JobMessageIcon icon) override {
    m_progress.reset();  // the bar's line is cleared before any message
    if (!m_options.quiet || icon != JobMessageIcon::Information)
      CConsoleJobUser::ShowMessage(textId, captionId, suffix, icon);
  }
  void SetProgressRange(unsigned upper) override {
    m_total = upper;
    m_progress = std::make_unique<CProgress>(m_options, upper);
  }
  void StepProgress() override {
    if (m_progress) m_progress->Step("file " + std::to_string(++m_done) + " of " + std::to_string(m_total));
  }

 private:
  const ToolOptions& m_options;
  std::unique_ptr<CProgress> m_progress;
  unsigned m_total = 0;
  unsigned m_done = 0;
};

}  // namespace

int main(int argc, char** argv) {
  ToolOptions options;
  int exitCode = kExitOk;
  if (!ParseOrExplain(argc, argv, options, exitCode)) return exitCode;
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
  CToolJobUser user(options);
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
      if (job.ExtractionStatus() != CabinetStatus::Ok)
        std::fprintf(stderr, "unpack: %s\n", CabinetStatusText(job.ExtractionStatus()));
      break;
    case CUnsealJob::End::Cancelled:
      break;
  }
  PrintError(given + ": not unpacked into " + output);
  return kExitFailed;
}
