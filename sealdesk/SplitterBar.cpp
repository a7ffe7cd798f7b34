#include "SplitterBar.h"

#include <windowsx.h>

#include <algorithm>

namespace {

// Loaded once and shared by every bar.
HCURSOR WestEastCursor() {
  static const HCURSOR cursor = LoadCursor(nullptr, IDC_SIZEWE);
  return cursor;
}

}  // namespace

void CSplitterBar::SetRange(int leftRoom, int rightRoom) {
  const int centre = Centre();
  m_minimum = centre - leftRoom;
  m_maximum = centre + rightRoom;
}

int CSplitterBar::Centre() const {
  const RECT rect = WindowRect();
  return (rect.left + rect.right) / 2;
}

int CSplitterBar::ScreenX(LPARAM clientPoint) const {
  POINT point{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
  ClientToScreen(m_hWnd, &point);
  return point.x;
}

void CSplitterBar::DrawTrackingLine(int x) const {
  const RECT bar = WindowRect();
  HDC screen = GetDC(nullptr);
  // Inverting twice restores the screen, so the same call erases the line.
  PatBlt(screen, x - 1, bar.top, 2, bar.bottom - bar.top, DSTINVERT);
  ReleaseDC(nullptr, screen);
}

bool CSplitterBar::OnSetCursor(WPARAM, LPARAM, LRESULT& result) {
  SetCursor(WestEastCursor());
  result = TRUE;
  return true;
}

bool CSplitterBar::OnLeftButtonDown(WPARAM, LPARAM, LRESULT& result) {
  m_dragging = true;
  SetCapture(m_hWnd);
  m_start = m_position = Centre();
  DrawTrackingLine(m_position);
  result = 0;
  return true;
}

bool CSplitterBar::OnMouseMove(WPARAM, LPARAM lParam, LRESULT& result) {
  if (!m_dragging) return false;
  DrawTrackingLine(m_position);
  m_position = std::clamp(ScreenX(lParam), m_minimum, std::max(m_minimum, m_maximum));
  DrawTrackingLine(m_position);
  result = 0;
  return true;
}

bool CSplitterBar::OnLeftButtonUp(WPARAM, LPARAM, LRESULT& result) {
  if (!m_dragging) return false;
  DrawTrackingLine(m_position);
  m_dragging = false;

  const int delta = m_position - m_start;
  RECT rect = RectInParent();
  OffsetRect(&rect, delta, 0);
  Move(rect);

  NMSPLITTER notification{};
  notification.header.hwndFrom = m_hWnd;
  notification.header.idFrom = static_cast<UINT_PTR>(ControlId());
  notification.header.code = kSplitterMoved;
  notification.delta = delta;
  ::SendMessageA(Parent(), WM_NOTIFY, notification.header.idFrom, reinterpret_cast<LPARAM>(&notification));
  ReleaseCapture();
  result = 0;
  return true;
}

bool CSplitterBar::OnPaint(WPARAM, LPARAM, LRESULT& result) {
  // The bar paints nothing: the dialog's background shows through.
  PAINTSTRUCT paint;
  BeginPaint(m_hWnd, &paint);
  EndPaint(m_hWnd, &paint);
  result = 0;
  return true;
}
