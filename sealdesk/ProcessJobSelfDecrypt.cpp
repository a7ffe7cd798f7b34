// The self-decrypting branch of the processing job: the gathered files packed,
// sealed with the password and put behind the Unsealer program that Sealdesk
// carries, then the result checked against the reference Unsealer beside
// Sealdesk.
#include <windows.h>

#include <vector>

#include "ProcessJob.h"
#include "SecureWipe.h"
#include "SelfDecryptChecks.h"
#include "SelfDecryptMaker.h"
#include "UniqueHandle.h"
#include "WorkFilePath.h"
#include "resource.h"

namespace {

constexpr DWORD kCompareChunk = 64 * 1024;

std::string OwnModulePath() {
  char path[MAX_PATH * 2] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

CFileHandle OpenForReading(const std::string& path) {
  return CFileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

bool ReadExactly(HANDLE file, unsigned char* buffer, DWORD size) {
  DWORD done = 0;
  while (done < size) {
    DWORD read = 0;
    if (!ReadFile(file, buffer + done, size - done, &read, nullptr) || read == 0) return false;
    done += read;
  }
  return true;
}

// Whether the two files agree over the shorter one's length, ASCII letters
// compared without case: the made program must begin with the reference.
bool StartsAlike(const std::string& made, const std::string& reference) {
  const CFileHandle a = OpenForReading(made);
  const CFileHandle b = OpenForReading(reference);
  LARGE_INTEGER sizeA{}, sizeB{};
  if (!a || !b || !GetFileSizeEx(a.Get(), &sizeA) || !GetFileSizeEx(b.Get(), &sizeB)) return false;
  LONGLONG left = sizeA.QuadPart < sizeB.QuadPart ? sizeA.QuadPart : sizeB.QuadPart;
  std::vector<unsigned char> bufferA(kCompareChunk), bufferB(kCompareChunk);
  while (left > 0) {
    const DWORD chunk = left < kCompareChunk ? static_cast<DWORD>(left) : kCompareChunk;
    if (!ReadExactly(a.Get(), bufferA.data(), chunk) || !ReadExactly(b.Get(), bufferB.data(), chunk)) return false;
    if (!SameIgnoringAsciiCase(bufferA.data(), bufferB.data(), chunk)) return false;
    left -= chunk;
  }
  return true;
}

}  // namespace

CProcessJob::End CProcessJob::MakeSelfDecrypting(CCipherFileEngine& keyEngine, const std::vector<std::string>& files) {
  const End end = PackSealAndCheck(keyEngine, files);
  WipePassword();
  return end;
}

void CProcessJob::WipePassword() {
  Z4UD::SecureWipe(&m_request.password[0], m_request.password.size());
  m_request.password.clear();
}

CProcessJob::End CProcessJob::PackSealAndCheck(CCipherFileEngine& keyEngine, const std::vector<std::string>& files) {
  const std::string workFolder = WorkFolder();
  const std::string program = OwnModulePath();
  if (workFolder.empty() || program.empty()) {
    SettleCancel();
    m_user.ShowMessage(IDS_WRITE_FAILED, IDS_CAPTION);
    return End::Failed;
  }
  std::vector<SfxSource> sources;
  sources.reserve(files.size());
  for (const std::string& file : files) sources.push_back({file, StoredNameOf(file, m_request.sourceFolder)});
  const std::string cabinetPath = workFolder + m_request.fileName + ".CAB";
  const std::string outputPath = m_request.destinationFolder + m_request.fileName + ".EXE";

  CSelfDecryptMaker maker(m_user, m_cancel, {IDS_STEP_PACKING, IDS_STEP_SEALING});
  // The cabinet holds the plaintext: Make removes it at every end.
  const CSelfDecryptMaker::Result result =
      maker.Make(sources, cabinetPath, m_request.password, SfxUnsealer{program, true}, outputPath);
  WipePassword();
  switch (result) {
    case CSelfDecryptMaker::Result::Done:
      break;
    case CSelfDecryptMaker::Result::Cancelled:
      SettleCancel();
      return End::Cancelled;
    case CSelfDecryptMaker::Result::SourceFailed:
      SettleCancel();
      m_user.ShowMessage(IDS_SOURCE_UNREADABLE, IDS_CAPTION, maker.FailedPath().c_str());
      return End::Failed;
    case CSelfDecryptMaker::Result::KeyFailed:
      if (maker.EngineStatus() == CCipherFileEngine::KeyFailed) keyEngine.ReportStatus(CCipherFileEngine::KeyFailed);
      return End::Failed;
    case CSelfDecryptMaker::Result::SealFailed:
      keyEngine.ReportStatus(maker.EngineStatus());
      return End::Failed;
    case CSelfDecryptMaker::Result::CabinetFailed:
      SettleCancel();
      m_user.ShowMessage(IDS_WRITE_FAILED, IDS_CAPTION);
      return End::Failed;
    case CSelfDecryptMaker::Result::UnsealerFailed:
    case CSelfDecryptMaker::Result::AppendFailed:
      m_user.ShowMessage(IDS_WRITE_FAILED, IDS_CAPTION);
      return End::Failed;
  }

  m_user.EnableCancel(false);
  m_user.SetStepText(IDS_STEP_VERIFYING);
  const std::size_t lastSeparator = program.rfind('\\');
  if (lastSeparator == std::string::npos) return End::Done;
  if (!StartsAlike(outputPath, program.substr(0, lastSeparator + 1) + "Unsealer.EXE")) {
    DeleteFileA(outputPath.c_str());
    m_user.ShowMessage(IDS_SELF_DECRYPT_CHECK_FAILED, IDS_CAPTION);
    return End::Failed;
  }
  m_user.ShowMessage(IDS_SELF_DECRYPT_MADE, IDS_CAPTION);
  return End::Done;
}
