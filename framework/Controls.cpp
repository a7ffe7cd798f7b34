#include "Controls.h"

#include "WinApp.h"

namespace {

// Item texts are read into a buffer of this many bytes: longer than any path.
constexpr int kItemTextBytes = 1024;

}  // namespace

std::string CHeaderCtrl::ItemText(int index) const {
  char text[kItemTextBytes] = {};
  HDITEMA item{};
  item.mask = HDI_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessage(HDM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
  return text;
}

std::string CListViewCtrl::ItemText(int index, int column) const {
  char text[kItemTextBytes] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessage(LVM_GETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item));
  return text;
}

std::string CTreeViewCtrl::ItemText(HTREEITEM item) const {
  char text[kItemTextBytes] = {};
  TVITEMA data{};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = text;
  data.cchTextMax = sizeof text;
  SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
  return text;
}

CImageList CImageList::FromBitmap(UINT bitmapId, int imageWidth, COLORREF maskColour) {
  return CImageList(ImageList_LoadImageA(ResourceInstance(), MAKEINTRESOURCEA(bitmapId), imageWidth, 0, maskColour,
                                         IMAGE_BITMAP, LR_CREATEDIBSECTION));
}
