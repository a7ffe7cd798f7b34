#include "Resources.h"

#include "WinApp.h"

std::string LoadResString(UINT id) {
  // A string-table entry holds at most 4,095 characters; double-byte text needs twice the bytes.
  char text[8192];
  const int length = LoadStringA(ResourceInstance(), id, text, sizeof text);
  return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

int ShowMessage(HWND owner, UINT textId, UINT captionId, UINT type, const char* suffix) {
  std::string text = LoadResString(textId);
  if (suffix) text += suffix;
  return MessageBoxA(owner, text.c_str(), LoadResString(captionId).c_str(), type);
}

void AppendSystemMenuItem(HWND hwnd, UINT command, UINT textId) {
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  const std::string text = LoadResString(textId);
  if (!menu || text.empty()) return;
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, command, text.c_str());
}

HICON LoadAppIcon(UINT id, bool small) {
  const int cx = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
  const int cy = GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON);
  return static_cast<HICON>(LoadImageA(ResourceInstance(), MAKEINTRESOURCEA(id), IMAGE_ICON, cx, cy, LR_SHARED));
}
