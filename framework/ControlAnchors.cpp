#include "ControlAnchors.h"

namespace {

anchor::Rect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

anchor::Rect RectInParent(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return FromRect(rect);
}

}  // namespace

anchor::Rect CControlAnchors::ClientRect() const {
  RECT rect{};
  GetClientRect(m_dialog, &rect);
  return FromRect(rect);
}

void CControlAnchors::Attach(HWND dialog) {
  m_dialog = dialog;
  m_client = ClientRect();
  m_records.clear();
}

void CControlAnchors::Add(HWND control, std::uint32_t flags) {
  if (control) m_records.push_back({control, flags, RectInParent(control)});
}

void CControlAnchors::Apply(bool repaint) {
  if (!m_dialog) return;
  const anchor::Rect client = ClientRect();
  for (Record& record : m_records) {
    record.rect = anchor::Anchored(record.flags, record.rect, m_client, client);
    const anchor::Rect& r = record.rect;
    MoveWindow(record.control, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint ? TRUE : FALSE);
  }
  m_client = client;
}

void CControlAnchors::Reread(HWND control) {
  for (Record& record : m_records)
    if (record.control == control) record.rect = RectInParent(control);
}

bool CControlAnchors::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
  // A minimised window's client area is empty; the layout resumes from the
  // last real one when the window is restored.
  if (msg == WM_SIZE && hwnd == m_dialog && wParam != SIZE_MINIMIZED) Apply();
  return false;
}
