// One-line wrappers over the common controls, holding exactly the calls our
// programs make. Each is a CWindow: attach it to a dialog item with
// `control.Attach(dialog.Item(id))`.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "Window.h"

class CButton : public CWindow {
 public:
  using CWindow::CWindow;
};

class CEdit : public CWindow {
 public:
  using CWindow::CWindow;
  void SetSel(int start, int end) const { SendMessage(EM_SETSEL, start, end); }
  void SelectAll() const { SetSel(0, -1); }
};

class CProgressBarCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  void SetRange32(int lower, int upper) const { SendMessage(PBM_SETRANGE32, lower, upper); }
  void SetStep(int step) const { SendMessage(PBM_SETSTEP, step); }
  void StepIt() const { SendMessage(PBM_STEPIT); }
  int Pos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};

class CTabCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  int InsertItem(int index, const char* text) const {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(text);
    return static_cast<int>(SendMessage(TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item)));
  }
  int CurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
  int SetCurSel(int index) const { return static_cast<int>(SendMessage(TCM_SETCURSEL, index)); }
};

class CHeaderCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  int ItemCount() const { return Header_GetItemCount(m_hWnd); }
  int ItemFormat(int index) const {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    SendMessage(HDM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    return item.fmt;
  }
  void SetItemFormat(int index, int format) const {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    item.fmt = format;
    SendMessage(HDM_SETITEMA, index, reinterpret_cast<LPARAM>(&item));
  }
  std::string ItemText(int index) const;
  RECT ItemRect(int index) const {
    RECT rect{};
    Header_GetItemRect(m_hWnd, index, &rect);
    return rect;
  }
};

class CListViewCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  CHeaderCtrl Header() const { return CHeaderCtrl(ListView_GetHeader(m_hWnd)); }
  void SetImageList(HIMAGELIST images, int which = LVSIL_SMALL) const { ListView_SetImageList(m_hWnd, images, which); }

  int InsertColumn(int index, const char* text, int format, int width) const {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<char*>(text);
    column.iSubItem = index;
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column)));
  }
  int ColumnWidth(int column) const { return ListView_GetColumnWidth(m_hWnd, column); }
  void SetColumnWidth(int column, int width) const { ListView_SetColumnWidth(m_hWnd, column, width); }

  int ItemCount() const { return ListView_GetItemCount(m_hWnd); }
  std::string ItemText(int index, int column) const;
  // A virtual list's (LVS_OWNERDATA) row count.
  void SetItemCount(int count) const { ListView_SetItemCount(m_hWnd, count); }
  void ClearSelection() const { ListView_SetItemState(m_hWnd, -1, 0, LVIS_SELECTED); }

  int SelectedCount() const { return static_cast<int>(ListView_GetSelectedCount(m_hWnd)); }
  // The next selected row after `after` (-1: from the top), or -1.
  int NextSelected(int after = -1) const { return ListView_GetNextItem(m_hWnd, after, LVNI_SELECTED); }
  void Select(int index) const { ListView_SetItemState(m_hWnd, index, LVIS_SELECTED, LVIS_SELECTED); }
  void EnsureVisible(int index) const { ListView_EnsureVisible(m_hWnd, index, FALSE); }
};

class CTreeViewCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  void SetImageList(HIMAGELIST images) const { TreeView_SetImageList(m_hWnd, images, TVSIL_NORMAL); }

  // Inserts the last child of `parent` (TVI_ROOT for a root item).
  HTREEITEM InsertItem(HTREEITEM parent, const char* text, int image, int selectedImage, bool hasChildren,
                       LPARAM data = 0) const {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.cChildren = hasChildren ? 1 : 0;
    insert.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  void DeleteItem(HTREEITEM item) const { TreeView_DeleteItem(m_hWnd, item); }

  HTREEITEM Root() const { return TreeView_GetRoot(m_hWnd); }
  HTREEITEM Child(HTREEITEM item) const { return TreeView_GetChild(m_hWnd, item); }
  HTREEITEM NextSibling(HTREEITEM item) const { return TreeView_GetNextSibling(m_hWnd, item); }
  HTREEITEM Parent(HTREEITEM item) const { return TreeView_GetParent(m_hWnd, item); }
  // The item with the caret, or null.
  HTREEITEM Selected() const { return TreeView_GetSelection(m_hWnd); }
  void Select(HTREEITEM item) const { TreeView_SelectItem(m_hWnd, item); }
  void Expand(HTREEITEM item, UINT action = TVE_EXPAND) const { TreeView_Expand(m_hWnd, item, action); }
  void EnsureVisible(HTREEITEM item) const { TreeView_EnsureVisible(m_hWnd, item); }

  std::string ItemText(HTREEITEM item) const;
  LPARAM ItemData(HTREEITEM item) const {
    TVITEMA data{};
    data.mask = TVIF_PARAM;
    data.hItem = item;
    SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
    return data.lParam;
  }
  // Shows or hides the item's expand button.
  void SetHasChildren(HTREEITEM item, bool hasChildren) const {
    TVITEMA data{};
    data.mask = TVIF_CHILDREN;
    data.hItem = item;
    data.cChildren = hasChildren ? 1 : 0;
    SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&data));
  }
  void DeleteAllItems() const { TreeView_DeleteAllItems(m_hWnd); }
};

// An image list that destroys its HIMAGELIST; movable, not copyable.
class CImageList {
 public:
  CImageList() = default;
  explicit CImageList(HIMAGELIST images) : m_images(images) {}
  ~CImageList() { Reset(); }
  CImageList(CImageList&& other) noexcept : m_images(other.m_images) { other.m_images = nullptr; }
  CImageList& operator=(CImageList&& other) noexcept {
    if (this != &other) {
      Reset();
      m_images = other.m_images;
      other.m_images = nullptr;
    }
    return *this;
  }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // Images `imageWidth` pixels wide cut from bitmap resource `bitmapId` of the
  // running program; pixels of `maskColour` are transparent.
  static CImageList FromBitmap(UINT bitmapId, int imageWidth, COLORREF maskColour);

  HIMAGELIST Handle() const { return m_images; }
  void Reset() {
    if (m_images) ImageList_Destroy(m_images);
    m_images = nullptr;
  }

 private:
  HIMAGELIST m_images = nullptr;
};
