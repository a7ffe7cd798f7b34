#include "ProcessJob.h"

#include <windows.h>

#include "SealdeskEngineTexts.h"
#include "resource.h"

static_assert(CCipherFileEngine::AllowEncrypt == 0x10007 && CCipherFileEngine::AllowDecrypt == 0x20007 &&
                  CCipherFileEngine::AllowDecryptWithoutPlain == 0x20006 &&
                  CCipherFileEngine::ModeEncrypt == 0x10000 && CCipherFileEngine::ModeDecrypt == 0x20000,
              "EngineSettingsFor spells out the engine's masks");

namespace {

// Gathering through the engine, which is the job's CDiskObject.
class CEngineGatherFileSystem final : public IGatherFileSystem {
 public:
  explicit CEngineGatherFileSystem(CCipherFileEngine& engine) : m_engine(engine) {}

  bool ReadAttributes(const std::string& path, bool& isFolder) override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
  }
  void ListFoldersRecursive(const std::string& folder, std::vector<std::string>& folders) override {
    m_engine.ListFoldersRecursive(folder, folders);
  }
  bool ListFilesRecursive(const std::string& folder, std::vector<std::string>& files) override {
    return m_engine.ListFilesRecursive(folder, files) != 0;
  }

 private:
  CCipherFileEngine& m_engine;
};

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

CProcessJob::CProcessJob(IJobUser& user, ICancelControl& cancel, const ProcessJobRequest& request)
    : m_user(user), m_cancel(cancel), m_request(request) {}

CProcessJob::End CProcessJob::Run() {
  const SealMode mode = m_request.mode;
  const ProcessEngineSettings settings = EngineSettingsFor(mode, m_request.plaintextCopyAllowed);
  // One engine for the whole job: an answer that covers all following files
  // lasts until the job ends.
  CCipherFileEngine engine(&m_user, kSealdeskEngineTexts, settings.engineMode, settings.allowedMask,
                           CCipherFileEngine::Ask);
  if (!LoadKeys(engine)) {
    if (engine.GetStatus() == CCipherFileEngine::KeyFailed) {
      SettleCancel();
      engine.ReportStatus(CCipherFileEngine::KeyFailed);
    }
    return End::KeyFailed;
  }

  CEngineGatherFileSystem fileSystem(engine);
  const GatheredItems items = GatherSelection(m_request.sourceFolder, m_request.selectedNames, fileSystem);
  if (items.files.empty()) {
    SettleCancel();
    m_user.ShowMessage(NothingToProcessMessage(mode), IDS_CAPTION);
    return End::NothingToProcess;
  }
  m_user.SetProgressRange(ProgressRange(items.files.size(), mode));

  if (mode == SealMode::SelfDecrypt) return MakeSelfDecrypting(engine, items.files);

  MirrorFolders(engine, items.folders);
  return ProcessFiles(engine, items.files);
}

bool CProcessJob::LoadKeys(CCipherFileEngine& engine) const {
  if (m_request.keyFolder.empty()) return engine.LoadCompanyKeyMaterial() != 0;
  return engine.LoadCompanyKeyMaterialFrom(m_request.keyFolder) != 0;
}

void CProcessJob::MirrorFolders(CCipherFileEngine& engine, const std::vector<std::string>& folders) const {
  // Failures show up as the failure of the folder's first file.
  for (const std::string& folder : folders)
    engine.CreateFolderTree(MirroredPath(folder, m_request.sourceFolder, m_request.destinationFolder));
}

std::string CProcessJob::DestinationOf(CCipherFileEngine& engine, const std::string& file) const {
  std::string folder = engine.FolderPart(file);
  engine.NormalizeFolder(folder);
  return MirroredPath(folder, m_request.sourceFolder, m_request.destinationFolder);
}

CProcessJob::End CProcessJob::ProcessFiles(CCipherFileEngine& engine, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    // The cancel question holds the job here, between files, never inside one.
    if (!m_cancel.SafePoint()) return End::Cancelled;
    // A file that vanished since gathering counts as done.
    if (Exists(file) && !engine.ProcessFile(file, DestinationOf(engine, file))) {
      SettleCancel();
      engine.ReportStatus(engine.GetStatus());
      return End::Failed;
    }
    m_user.StepProgress();
  }
  if (!SettleCancel()) return End::Cancelled;
  m_user.ShowMessage(CompletionMessage(m_request.mode), IDS_CAPTION);
  return End::Done;
}

bool CProcessJob::SettleCancel() {
  m_user.EnableCancel(false);
  return m_cancel.SafePoint();
}
