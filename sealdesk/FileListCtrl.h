// The file list of one side of the main window: the folders and files of the
// folder its tree has selected, each with the image of its kind.
#pragma once

#include <string>
#include <vector>

#include "FolderPairing.h"
#include "SortListCtrl.h"

class CFileListCtrl : public CSortListCtrl, public IFolderList {
 public:
  // Image-list indices of the rows.
  static constexpr int kFolderImage = 1;
  static constexpr int kPlainImage = 11;
  static constexpr int kSelfDecryptingImage = 12;
  static constexpr int kSealedImage = 15;

  // The small images, the four columns sized to the list, then the stored widths.
  void SetUp(HIMAGELIST images, const CProfile& profile);
  // The tree a double-clicked folder is opened in (none: double-clicks do nothing).
  void LinkTree(IFolderTree* tree) { m_tree = tree; }

  void ShowFolder(const std::string& folder) override;
  void ClearFolder() override { Clear(); }
  // Selects the row of each non-empty name that is there, scrolling it into view.
  void SelectNames(const std::vector<std::string>& names) const;

  BEGIN_MSG_MAP(CFileListCtrl)
    REFLECTED_NOTIFY_CODE_HANDLER(NM_DBLCLK, OnDoubleClick)
  END_MSG_MAP(CSortListCtrl)

 private:
  LRESULT OnDoubleClick(NMHDR* header);

  IFolderTree* m_tree = nullptr;
  std::string m_folder;
};
