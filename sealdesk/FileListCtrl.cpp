#include "FileListCtrl.h"

#include <cstdint>
#include <ctime>
#include <utility>

#include "CipherFileEngine.h"
#include "SealdeskEngineTexts.h"
#include "UniqueHandle.h"

namespace {

std::tm LocalTime(const FILETIME& written) {
  FILETIME local{};
  SYSTEMTIME time{};
  std::tm result{};
  if (!FileTimeToLocalFileTime(&written, &local) || !FileTimeToSystemTime(&local, &time)) return result;
  result.tm_year = time.wYear - 1900;
  result.tm_mon = time.wMonth - 1;
  result.tm_mday = time.wDay;
  result.tm_hour = time.wHour;
  result.tm_min = time.wMinute;
  result.tm_sec = time.wSecond;
  return result;
}

int KindImage(FileKind kind) {
  switch (kind) {
    case Sealed: return CFileListCtrl::kSealedImage;
    case SelfDecrypting: return CFileListCtrl::kSelfDecryptingImage;
    default: return CFileListCtrl::kPlainImage;  // plain, and files that cannot be read
  }
}

}  // namespace

void CFileListCtrl::SetUp(HIMAGELIST images, const CProfile& profile) {
  SetImageList(images);
  const RECT client = ClientRect();
  InsertColumns(FileListColumnDefinition(client.right - client.left));
  RestoreWidths(profile);
}

void CFileListCtrl::ShowFolder(const std::string& folder) {
  m_folder = folder;
  // Classification only: no owner, no key, no questions.
  CCipherFileEngine engine(nullptr, kSealdeskEngineTexts, CCipherFileEngine::ModeEncrypt,
                           CCipherFileEngine::AllowAll, CCipherFileEngine::Ask);
  std::vector<FileRow> rows;
  WIN32_FIND_DATAA entry{};
  const CFindHandle search(FindFirstFileA((folder + "*.*").c_str(), &entry));
  if (search) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      FileRow row;
      row.folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      const std::uint64_t size = (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
      row.texts = {name, row.folder ? std::string() : SizeText(size), KindText(row.folder),
                   DateText(LocalTime(entry.ftLastWriteTime))};
      row.image = row.folder ? kFolderImage : KindImage(engine.ClassifyFile(folder + name));
      rows.push_back(std::move(row));
    } while (FindNextFileA(search.Get(), &entry));
  }
  ShowRows(std::move(rows), FileRow::kNameColumn, true);
}

void CFileListCtrl::SelectNames(const std::vector<std::string>& names) const {
  if (ItemCount() == 0) return;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    const int index = FindName(name);
    if (index < 0) continue;
    EnsureVisible(index);
    Select(index);
  }
}

LRESULT CFileListCtrl::OnDoubleClick(NMHDR* header) {
  const FileRow* row = Row(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
  if (row && row->folder && m_tree) m_tree->OpenFolder(m_folder + row->texts[FileRow::kNameColumn] + "\\");
  return 0;
}
