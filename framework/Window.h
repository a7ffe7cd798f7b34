// A thin wrapper over a window handle: dialogs and controls build on it. It
// owns nothing; copying it copies the handle.
#pragma once

#include <windows.h>

#include <string>

class CWindow {
 public:
  CWindow(HWND hwnd = nullptr) : m_hWnd(hwnd) {}

  HWND Handle() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  void Attach(HWND hwnd) { m_hWnd = hwnd; }

  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(m_hWnd, msg, wParam, lParam);
  }
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageA(m_hWnd, msg, wParam, lParam);
  }

  HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
  int ControlId() const { return ::GetDlgCtrlID(m_hWnd); }
  HWND Parent() const { return ::GetParent(m_hWnd); }

  std::string Text() const;
  void SetText(const char* text) const { ::SetWindowTextA(m_hWnd, text); }

  void Show(bool show) const { ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE); }
  bool IsVisible() const { return ::IsWindowVisible(m_hWnd) != FALSE; }
  void Enable(bool enable) const { ::EnableWindow(m_hWnd, enable ? TRUE : FALSE); }
  bool IsEnabled() const { return ::IsWindowEnabled(m_hWnd) != FALSE; }
  void SetFocus() const { ::SetFocus(m_hWnd); }

  RECT ClientRect() const;
  RECT WindowRect() const;
  // The window's rectangle in its parent's client coordinates.
  RECT RectInParent() const;
  void Move(const RECT& rect, bool repaint = true) const {
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint ? TRUE : FALSE);
  }
  void Invalidate(bool erase = true) const { ::InvalidateRect(m_hWnd, nullptr, erase ? TRUE : FALSE); }
  void Update() const { ::UpdateWindow(m_hWnd); }

  void SetIcon(HICON icon, bool big) const {
    SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  // Enables or grays the Close item of the system menu.
  void EnableCloseItem(bool enable) const;

 protected:
  HWND m_hWnd;
};
