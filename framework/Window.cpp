#include "Window.h"

#include <vector>

std::string CWindow::Text() const {
  const int length = m_hWnd ? ::GetWindowTextLengthA(m_hWnd) : 0;
  std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
  if (length > 0) ::GetWindowTextA(m_hWnd, text.data(), length + 1);
  return std::string(text.data());
}

RECT CWindow::ClientRect() const {
  RECT rect{};
  ::GetClientRect(m_hWnd, &rect);
  return rect;
}

RECT CWindow::WindowRect() const {
  RECT rect{};
  ::GetWindowRect(m_hWnd, &rect);
  return rect;
}

RECT CWindow::RectInParent() const {
  RECT rect = WindowRect();
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void CWindow::EnableCloseItem(bool enable) const {
  if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
    ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : (MF_GRAYED | MF_DISABLED)));
}
