#include "ProcessJobPlan.h"

#include "resource.h"

ProcessEngineSettings EngineSettingsFor(SealMode mode, bool plaintextCopyAllowed) {
  constexpr int kModeEncrypt = 0x10000, kModeDecrypt = 0x20000;
  constexpr int kPlain = 0x1, kSealed = 0x2, kSelfDecrypting = 0x4;
  switch (mode) {
    case SealMode::Decrypt:
      return {kModeDecrypt, kModeDecrypt | (plaintextCopyAllowed ? kPlain : 0) | kSealed | kSelfDecrypting};
    case SealMode::Encrypt:
    case SealMode::SelfDecrypt:
      break;
  }
  // Self-decrypting creation loads the key files through this engine only.
  return {kModeEncrypt, kModeEncrypt | kPlain | kSealed | kSelfDecrypting};
}

GatheredItems GatherSelection(const std::string& sourceFolder, const std::vector<std::string>& names,
                              IGatherFileSystem& fileSystem) {
  GatheredItems items;
  for (const std::string& name : names) {
    const std::string path = sourceFolder + name;
    bool isFolder = false;
    if (!fileSystem.ReadAttributes(path, isFolder)) continue;
    if (!isFolder) {
      items.files.push_back(path);
      continue;
    }
    items.folders.push_back(path);
    fileSystem.ListFoldersRecursive(path, items.folders);
    std::vector<std::string> files;
    if (fileSystem.ListFilesRecursive(path, files)) items.files.insert(items.files.end(), files.begin(), files.end());
  }
  return items;
}

std::string MirroredPath(const std::string& path, const std::string& sourceFolder,
                         const std::string& destinationFolder) {
  if (sourceFolder.empty()) return path;
  std::string result;
  std::size_t from = 0;
  for (std::size_t found; (found = path.find(sourceFolder, from)) != std::string::npos;
       from = found + sourceFolder.size()) {
    result.append(path, from, found - from);
    result += destinationFolder;
  }
  result.append(path, from, std::string::npos);
  return result;
}

unsigned ProgressRange(std::size_t fileCount, SealMode mode) {
  return static_cast<unsigned>(fileCount) + (mode == SealMode::SelfDecrypt ? 4u : 0u);
}

unsigned NothingToProcessMessage(SealMode mode) {
  switch (mode) {
    case SealMode::Decrypt:
      return IDS_NO_DECRYPT_SOURCE;
    case SealMode::SelfDecrypt:
      return IDS_NO_SELF_DECRYPT_SOURCE;
    case SealMode::Encrypt:
      break;
  }
  return IDS_NO_ENCRYPT_SOURCE;
}

unsigned CompletionMessage(SealMode mode) {
  return mode == SealMode::Decrypt ? IDS_DECRYPTED : IDS_ENCRYPTED;
}

unsigned CancelQuestion(SealMode mode) {
  return mode == SealMode::Decrypt ? IDS_CANCEL_DECRYPT_QUESTION : IDS_CANCEL_ENCRYPT_QUESTION;
}
