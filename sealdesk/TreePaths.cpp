#include "TreePaths.h"

#include "MultibytePath.h"

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string BuildItemPath(const std::vector<TreePathStep>& steps) {
  std::string path;
  for (const TreePathStep& step : steps) {
    if (step.hasRecord) return step.remoteName + "\\" + path;
    path = step.text + "\\" + path;
  }
  return path;
}

std::vector<std::string> SplitOpenPath(const std::string& path) {
  std::vector<std::string> components;
  const char* rest = path.c_str();
  for (bool first = true;; first = false) {
    // Each search starts at a character boundary: the start, or just after a separator.
    const char* separator = FindNextSeparator(rest, '\\');
    const std::string component = separator ? std::string(rest, separator) : std::string(rest);
    if (first && component.empty()) return {};
    if (!component.empty()) components.push_back(component);
    if (!separator) return components;
    rest = separator + 1;
  }
}

bool SameItemText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(a[i]))) {
      if (a.compare(i, 2, b, i, 2) != 0) return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

bool IsShownDriveType(unsigned driveType) { return driveType >= 2 && driveType <= 6; }

std::vector<DriveItem> DriveItems(std::uint32_t driveSet,
                                  const std::function<unsigned(const std::string&)>& driveTypeOf) {
  std::vector<DriveItem> drives;
  for (int letter = 0; letter < 26; ++letter) {
    if (!(driveSet & (1u << letter))) continue;
    const std::string name{static_cast<char>('A' + letter), ':'};
    const unsigned type = driveTypeOf(name + "\\");
    if (IsShownDriveType(type)) drives.push_back({name, static_cast<int>(type)});
  }
  return drives;
}

std::string NetworkEntryName(const char* remoteName, const char* comment) {
  const char* name = remoteName && *remoteName ? remoteName : (comment ? comment : "");
  for (int i = 0; i < 2 && *name == '\\'; ++i) ++name;
  return name;
}

NetworkChild DescribeNetworkEntry(bool underNetworkRoot, unsigned displayType, const char* remoteName,
                                  const char* comment) {
  NetworkChild child;
  child.text = NetworkEntryName(remoteName, comment);
  if (underNetworkRoot) {
    child.inserted = displayType == kDisplayTypeTopLevel;
    child.image = kTopLevelImage;
    child.keepsRecord = true;
  } else if (displayType == kDisplayTypeShare) {
    child.inserted = true;
    if (const char* separator = FindNextSeparator(child.text.c_str(), '\\'))
      child.text = std::string(separator + 1);
    child.image = kShareImage;
  } else {
    child.inserted = true;
    child.image = kNetworkRootImage + static_cast<int>(displayType);
    child.keepsRecord = true;
  }
  return child;
}

bool ListShowsItem(bool isNetworkRoot, bool hasRecord, unsigned displayType) {
  if (hasRecord) return displayType == kDisplayTypeShare;
  return !isNetworkRoot;
}
