#include "SelfDecryptMaker.h"

#include <windows.h>

#include <cstring>

#include "CabinetWriter.h"
#include "CipherFileEngine.h"
#include "FileNameRules.h"
#include "MultibytePath.h"
#include "PayloadFile.h"
#include "UniqueHandle.h"

namespace {

constexpr std::size_t kSaltLength = 16;
constexpr std::size_t kCheckLength = 32;

// The folder part of `path`, with its final backslash; empty without one.
std::string FolderOf(const std::string& path) {
  const char* separator = FindLastSeparator(path.c_str(), '\\');
  return separator ? path.substr(0, static_cast<std::size_t>(separator - path.c_str()) + 1) : std::string();
}

// The file the cabinet writer makes for `cabinetPath`: the same folder and
// base name, with ".cab" in place of the extension.
std::string WrittenCabinetPath(const std::string& cabinetPath) {
  const std::string folder = FolderOf(cabinetPath);
  std::string base = cabinetPath.substr(folder.size());
  if (const std::size_t dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  return folder + base + ".cab";
}

// Whether the file can be opened for reading and its metadata read, as the
// cabinet writer does; asked after a failed add, it tells a locked or vanished
// source apart from a full disk.
bool IsReadableSource(const std::string& path) {
  const CFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  FILE_BASIC_INFO basic;
  return file && GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic);
}

}  // namespace

CSelfDecryptMaker::CSelfDecryptMaker(IJobUser& user, ICancelControl& cancel, SfxStepTexts texts)
    : m_user(user), m_cancel(cancel), m_texts(texts) {}

CSelfDecryptMaker::Result CSelfDecryptMaker::PackCabinet(const std::vector<SfxSource>& sources,
                                                         const std::string& cabinetPath) {
  m_failedPath.clear();
  m_user.EnableCancel(true);
  if (m_texts.packing) m_user.SetStepText(m_texts.packing);

  // "COM1.CAB" would open the port and wait on it for ever.
  if (IsDeviceName(cabinetPath.substr(FolderOf(cabinetPath).size()))) return Result::CabinetFailed;
  CabinetWriter* writer = nullptr;
  if (!CreateCabinet(cabinetPath.c_str(), &writer)) return Result::CabinetFailed;
  const std::string written = WrittenCabinetPath(cabinetPath);
  const auto abandon = [&](Result result) {
    if (writer) AbandonCabinet(writer);
    DeleteFileA(written.c_str());
    DeleteFileA(cabinetPath.c_str());
    return result;
  };

  for (const SfxSource& source : sources) {
    if (!m_cancel.SafePoint()) return abandon(Result::Cancelled);
    if (!AddFileAs(source.path.c_str(), source.storedName.c_str(), writer, &m_cancel)) {
      writer = nullptr;  // a failed add has released it
      if (m_cancel.IsCancelled()) return abandon(Result::Cancelled);
      if (IsReadableSource(source.path)) return abandon(Result::CabinetFailed);
      m_failedPath = source.path;
      return abandon(Result::SourceFailed);
    }
    m_user.StepProgress();
  }
  if (!m_cancel.SafePoint()) return abandon(Result::Cancelled);

  const bool finished = FinishCabinet(writer);
  writer = nullptr;
  m_user.StepProgress();
  if (!finished) return abandon(Result::CabinetFailed);
  // The writer spells the extension ".cab"; the container names the cabinet as asked.
  if (written != cabinetPath && !MoveFileExA(written.c_str(), cabinetPath.c_str(), MOVEFILE_REPLACE_EXISTING))
    return abandon(Result::CabinetFailed);
  return Result::Done;
}

CSelfDecryptMaker::Result CSelfDecryptMaker::SealIntoProgram(const std::string& cabinetPath, std::uint32_t fileCount,
                                                             const std::string& password, const SfxUnsealer& unsealer,
                                                             const std::string& outputPath,
                                                             const unsigned char* salt) {
  m_engineStatus = 0;
  // From here on the run goes to its end: a half-made program is worth nothing.
  m_user.EnableCancel(false);
  if (IsDeviceName(outputPath.substr(FolderOf(outputPath).size()))) return Result::UnsealerFailed;
  if (m_texts.sealing) m_user.SetStepText(m_texts.sealing);

  // OverwriteAll never asks, and the status goes back to the caller, who owns
  // the texts: the engine needs none of its own here.
  CCipherFileEngine engine(&m_user, EngineTexts(), CCipherFileEngine::ModeEncrypt, CCipherFileEngine::AllowEncrypt,
                           CCipherFileEngine::OverwriteAll);
  engine.SetRunMode(SealMode::SelfDecrypt);
  unsigned char saltBytes[kSaltLength] = {};
  if (salt) {
    std::memcpy(saltBytes, salt, kSaltLength);
  } else {
    std::vector<unsigned char> random;
    if (!engine.GenerateRandomBytes(random, kSaltLength) || random.size() != kSaltLength) {
      m_engineStatus = engine.GetStatus();
      return Result::KeyFailed;
    }
    std::memcpy(saltBytes, random.data(), kSaltLength);
  }
  char check[kCheckLength + 1] = {};
  if (!engine.ComputePasswordCheck(check, kCheckLength, saltBytes, kSaltLength, password.c_str())) {
    m_engineStatus = engine.GetStatus();
    return Result::KeyFailed;
  }

  // Sealed in its own folder under its own name, so over itself.
  if (!engine.ProcessFile(cabinetPath, FolderOf(cabinetPath), saltBytes, kSaltLength, password.c_str())) {
    m_engineStatus = engine.GetStatus();
    return Result::SealFailed;
  }
  m_user.StepProgress();

  std::uint32_t ignoredCount = 0;
  const bool programWritten =
      unsealer.inContainer
          ? CPayloadFile(unsealer.path.c_str()).ExtractPayload(outputPath.c_str(), &ignoredCount) !=
                CPayloadFile::kExtractFailed
          : CopyFileA(unsealer.path.c_str(), outputPath.c_str(), FALSE) != FALSE;
  if (!programWritten) {
    DeleteFileA(outputPath.c_str());
    return Result::UnsealerFailed;
  }
  m_user.StepProgress();

  if (!CPayloadFile(outputPath.c_str())
           .AppendPayload(cabinetPath.c_str(), fileCount, nullptr, saltBytes, kSaltLength, check)) {
    DeleteFileA(outputPath.c_str());
    return Result::AppendFailed;
  }
  m_user.StepProgress();
  return Result::Done;
}

CSelfDecryptMaker::Result CSelfDecryptMaker::Make(const std::vector<SfxSource>& sources,
                                                  const std::string& cabinetPath, const std::string& password,
                                                  const SfxUnsealer& unsealer, const std::string& outputPath,
                                                  const unsigned char* salt) {
  Result result = PackCabinet(sources, cabinetPath);
  if (result == Result::Done)
    result = SealIntoProgram(cabinetPath, static_cast<std::uint32_t>(sources.size()), password, unsealer,
                             outputPath, salt);
  DeleteFileA(cabinetPath.c_str());
  return result;
}
