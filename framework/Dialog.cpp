#include "Dialog.h"

#include <vector>

#include "WinApp.h"

INT_PTR CDialog::DoModal(HWND parent) {
  return DialogBoxParamA(ResourceInstance(), MAKEINTRESOURCEA(m_templateId), parent, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

std::string CDialog::ItemText(int id) const {
  const HWND item = Item(id);
  const int length = item ? GetWindowTextLengthA(item) : 0;
  std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
  if (length > 0) GetWindowTextA(item, text.data(), length + 1);
  return std::string(text.data());
}

bool CDialog::ProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
  switch (msg) {
    case WM_INITDIALOG:
      CenterOnOwner(m_hWnd);
      result = OnInitDialog();
      return true;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        OnOK();
        return true;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        OnCancel();
        return true;
      }
      return false;
    default:
      return false;
  }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CDialog* dialog = nullptr;
  if (msg == WM_INITDIALOG) {
    dialog = reinterpret_cast<CDialog*>(lParam);
    dialog->m_hWnd = hwnd;
    SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
  } else {
    dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  }
  if (!dialog) return FALSE;

  LRESULT result = 0;
  const bool handled = dialog->ProcessWindowMessage(msg, wParam, lParam, result);
  if (msg == WM_NCDESTROY) dialog->m_hWnd = nullptr;
  if (!handled) return FALSE;
  // WM_INITDIALOG answers through the return value, everything else through DWLP_MSGRESULT.
  if (msg == WM_INITDIALOG || msg == WM_QUERYDRAGICON || msg == WM_CTLCOLORDLG || msg == WM_CTLCOLORSTATIC ||
      msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORBTN)
    return static_cast<INT_PTR>(result);
  SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

void CenterOnOwner(HWND hwnd) {
  RECT area;
  const HWND owner = GetWindow(hwnd, GW_OWNER);
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) {
    GetWindowRect(owner, &area);
  } else {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    area = monitor.rcWork;
  }
  RECT rect;
  GetWindowRect(hwnd, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  SetWindowPos(hwnd, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DrawMinimizedIcon(HWND hwnd, HICON icon) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  SendMessageA(hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT rect;
  GetClientRect(hwnd, &rect);
  const int x = (rect.right - rect.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (rect.bottom - rect.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, x, y, icon);
  EndPaint(hwnd, &paint);
}
