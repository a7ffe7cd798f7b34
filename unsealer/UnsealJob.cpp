#include "UnsealJob.h"

#include <windows.h>

#include <cstring>

#include "CabinetReader.h"
#include "CipherFileEngine.h"
#include "FileNameRules.h"
#include "PathBuffer.h"
#include "PayloadFile.h"
#include "UnsealPaths.h"
#include "WorkFilePath.h"
#include "resource.h"

namespace {

std::string FullPath(const std::string& path) {
  if (path.empty()) return path;
  char full[kPathBufferSize] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? std::string(full) : std::string();
}

}  // namespace

CUnsealJob::CUnsealJob(IJobUser& user, ICancelControl& cancel, std::string programPath, std::string password,
                       std::string outputFolder)
    : m_user(user),
      m_cancel(cancel),
      m_programPath(std::move(programPath)),
      m_password(std::move(password)),
      m_outputFolder(std::move(outputFolder)) {}

CUnsealJob::End CUnsealJob::Run() {
  m_user.EnableCancel(false);
  m_user.SetStepText(IDS_STEP_CHECKING);

  // Held as a full path: without TEMP the folder is relative to the current
  // drive, and the job opens files by full paths only.
  const std::string workFolder = FullPath(WorkFolder());
  std::string payloadFile, cabinetFile;
  End end = End::Failed;
  if (!workFolder.empty()) {
    payloadFile = PayloadFilePath(workFolder, GetCurrentProcessId());
    end = Unseal(workFolder, payloadFile, cabinetFile);
  }

  // The payload and the decrypted cabinet are plaintext of a protected file:
  // neither stays in the work folder, whatever the end.
  if (!payloadFile.empty()) DeleteFileA(payloadFile.c_str());
  if (!cabinetFile.empty()) DeleteFileA(cabinetFile.c_str());

  // No closing message while a cancel question is open: Cancel goes off first
  // (a question not yet asked is then never asked), and a question already
  // open holds the job here until it is answered. Yes ends without a message.
  // A wrong password is found while Cancel is still off.
  if (end != End::WrongPassword) {
    m_user.EnableCancel(false);
    if (!m_cancel.SafePoint()) end = End::Cancelled;
  }

  switch (end) {
    case End::Done:
      m_user.ShowMessage(IDS_UNSEALED, IDS_CAPTION, nullptr, JobMessageIcon::Information);
      break;
    case End::WrongPassword:
      m_user.ShowMessage(IDS_WRONG_PASSWORD, IDS_CAPTION, nullptr, JobMessageIcon::Warning);
      break;
    case End::Failed:
      m_user.ShowMessage(IDS_UNSEAL_FAILED, IDS_CAPTION, nullptr, JobMessageIcon::Error);
      break;
    case End::Declined:
    case End::Cancelled:
      break;
  }
  return end;
}

CUnsealJob::End CUnsealJob::Unseal(const std::string& workFolder, const std::string& payloadFile,
                                   std::string& cabinetFile) {
  CPayloadFile container(m_programPath.c_str());
  std::uint32_t fileCount = 0;
  unsigned char salt[16] = {};
  char storedCheck[33] = {};
  // A result of 5 (no payload file) goes on: the decryption then fails on the missing file.
  if (container.ExtractPayload(payloadFile.c_str(), &fileCount, nullptr, 0, salt, sizeof salt, storedCheck, 32) ==
      CPayloadFile::kExtractFailed)
    return End::Failed;
  m_fileCount = fileCount;

  CCipherFileEngine engine(&m_user, CCipherFileEngine::ModeDecrypt, CCipherFileEngine::AllowAll, CCipherFileEngine::OverwriteAll);
  char check[33] = {};
  engine.ComputePasswordCheck(check, 32, salt, sizeof salt, m_password.c_str());
  if (std::strncmp(check, storedCheck, 32) != 0) {
    m_wrongPassword = true;
    return End::WrongPassword;
  }

  m_user.SetStepText(IDS_STEP_DECRYPTING);
  engine.SetPasswordKey(salt, sizeof salt, m_password.c_str());
  if (!engine.ProcessFile(payloadFile, workFolder)) return End::Failed;

  // The container's name is untrusted: it must not lead out of the work folder.
  if (!IsBareFileName(container.Name())) return End::Failed;
  cabinetFile = workFolder + container.Name();
  DeleteFileA(cabinetFile.c_str());
  if (!engine.MoveToFile(payloadFile, cabinetFile)) return End::Failed;

  m_user.EnableCancel(true);
  m_user.SetStepText(IDS_STEP_UNPACKING);
  const std::string outputFolder = m_outputFolder.empty() ? OutputFolderFor(m_programPath) : m_outputFolder;
  if (outputFolder.empty() || HasDeviceComponent(outputFolder)) return End::Failed;
  const bool outputExisted = engine.IsExistingFolder(outputFolder);
  if (outputExisted) {
    // Not two questions at once: a cancel question already open is answered first.
    if (!m_cancel.SafePoint()) return End::Cancelled;
    if (!m_user.AskYesNo(IDS_OVERWRITE_QUESTION, IDS_OVERWRITE_CAPTION, outputFolder.c_str())) return End::Declined;
  }
  // The extraction opens every file by its full path below the output folder,
  // so the current directory is left alone.
  engine.CreateFolderTree(outputFolder);

  m_user.SetProgressRange(m_fileCount);
  m_extractionStatus = ExtractCabinetWith(PlatformCabinetSystem(), outputFolder.c_str(), cabinetFile.c_str(),
                                          &CUnsealJob::OnFileExtracted, this, &m_cancel);
  if (m_extractionStatus == CabinetStatus::Ok) return End::Done;
  if (m_extractionCancelled || m_cancel.IsCancelled()) return End::Cancelled;
  // A refused or failed extraction took back its files; the folder made for it goes too.
  if (!outputExisted) RemoveDirectoryA(outputFolder.c_str());
  return End::Failed;
}

int CUnsealJob::OnFileExtracted(void* context) {
  auto* job = static_cast<CUnsealJob*>(context);
  // A cancel question may be open: wait here, where the job holds nothing.
  if (!job->m_cancel.SafePoint()) {
    job->m_extractionCancelled = true;
    return -1;
  }
  job->m_user.StepProgress();
  return 1;
}
