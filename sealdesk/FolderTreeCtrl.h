// The folder tree of one side of the main window: the drives the policy allows
// that side and, when allowed, the Windows network. Folders are read when an
// item is expanded; selecting an item shows its folder in the paired list.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "Controls.h"
#include "FolderPairing.h"
#include "Subclass.h"

class CFolderTreeCtrl : public CSubclassedWindowT<CTreeViewCtrl>, public IFolderTree {
 public:
  CFolderTreeCtrl() = default;

  // Subclasses tree `hwnd` and puts in its drive items (drive types 2 to 6 of
  // `driveSet`, bit 0 = A:) and, with `network`, the network root last.
  void Fill(HWND hwnd, HIMAGELIST images, std::uint32_t driveSet, bool network);
  // The list that shows the selected item's folder; null for none.
  void Link(IFolderList* list) { m_list = list; }

  // The path of the item with the caret, ending with a backslash; empty for none.
  std::string SelectedPath() const;
  // Expands and selects `path` component by component, each folder read afresh.
  void OpenFolder(const std::string& path) override;
  // Reads the current item's subfolders again and selects the child `name`
  // when there is one; with `refreshList`, shows the current item in the list again.
  void Refresh(const std::string& name, bool refreshList);
  // Deletes every item and the network records they carry.
  void Release();

  // The tree's own notifications, reflected by the window.
  BEGIN_MSG_MAP(CFolderTreeCtrl)
    REFLECTED_NOTIFY_CODE_HANDLER(TVN_ITEMEXPANDINGA, OnItemExpanding)
    REFLECTED_NOTIFY_CODE_HANDLER(TVN_SELCHANGEDA, OnSelectionChanged)
    REFLECTED_NOTIFY_CODE_HANDLER(TVN_DELETEITEMA, OnDeleteItem)
  END_MSG_MAP(CSubclassedWindowT<CTreeViewCtrl>)

 private:
  LRESULT OnItemExpanding(NMHDR* header);
  LRESULT OnSelectionChanged(NMHDR* header);
  LRESULT OnDeleteItem(NMHDR* header);

  std::string PathOf(HTREEITEM item) const;
  // Network containers carry a record; drives, folders, shares and the network root none.
  bool HasRecord(HTREEITEM item) const { return ItemData(item) != 0; }
  // Drives, shares and folders forget their subfolders at every expansion.
  bool IsReread(HTREEITEM item) const { return item != m_networkRoot && !HasRecord(item); }
  void DeleteChildren(HTREEITEM item) const;
  // Expands `item` so that it is read afresh, whether or not it was opened before.
  void ExpandAfresh(HTREEITEM item) const;
  void InsertChildren(HTREEITEM item);
  // True when the folder had at least one subfolder.
  bool InsertFolders(HTREEITEM item, const std::string& path) const;
  // True when the enumeration returned at least one entry.
  bool InsertNetworkEntries(HTREEITEM item) const;
  HTREEITEM FindChild(HTREEITEM parent, const std::string& text) const;
  void ShowInList(HTREEITEM item, const std::string& path) const;

  IFolderList* m_list = nullptr;
  HTREEITEM m_networkRoot = nullptr;
  HTREEITEM m_current = nullptr;
  std::string m_currentPath;
};
