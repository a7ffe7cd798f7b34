// A drive probe answered from a table, recording the devices it was asked about.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DriveProbe.h"

class CFakeDriveProbe : public CDriveProbe {
 public:
  struct Drive {
    unsigned type = kDriveNoRootDir;
    std::optional<std::uint32_t> mediaType;  // nothing: the request fails
    std::optional<std::uint32_t> busType;    // nothing: the device cannot be opened
  };

  std::map<char, Drive> drives;  // by letter; others have no root directory
  std::optional<std::string> systemDirectory = "C:\\windows\\system32";
  mutable std::vector<std::string> devicesOpened;  // every device query, in order

  unsigned DriveType(const std::string& rootPath) const override {
    if (rootPath.size() != 3 || rootPath.substr(1) != ":\\") return kDriveNoRootDir;
    const auto found = drives.find(rootPath[0]);
    return found == drives.end() ? kDriveNoRootDir : found->second.type;
  }

  bool FirstMediaType(const std::string& devicePath, std::uint32_t& mediaType) const override {
    const Drive* drive = Find(devicePath);
    if (drive == nullptr || !drive->mediaType) return false;
    mediaType = *drive->mediaType;
    return true;
  }

  bool SystemDirectory(std::string& directory) const override {
    if (!systemDirectory) return false;
    directory = *systemDirectory;
    return true;
  }

  bool BusType(const std::string& devicePath, std::uint32_t& busType) const override {
    const Drive* drive = Find(devicePath);
    if (drive == nullptr || !drive->busType) return false;
    busType = *drive->busType;
    return true;
  }

 private:
  // Device paths must be exactly "\\.\X:".
  const Drive* Find(const std::string& devicePath) const {
    devicesOpened.push_back(devicePath);
    if (devicePath.size() != 6 || devicePath.compare(0, 4, "\\\\.\\") != 0 || devicePath[5] != ':') return nullptr;
    const auto found = drives.find(devicePath[4]);
    return found == drives.end() ? nullptr : &found->second;
  }
};
