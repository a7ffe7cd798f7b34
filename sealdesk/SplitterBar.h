// The vertical bar between a folder tree and its file list (static control
// 1024). Dragging it draws an inverted tracking line; on release the bar moves
// and tells its parent how far, as a WM_NOTIFY with code kSplitterMoved
// followed by the signed delta in pixels.
#pragma once

#include "Subclass.h"

constexpr UINT kSplitterMoved = 1025;

struct NMSPLITTER {
  NMHDR header;
  int delta;  // current position - start position, screen pixels
};

class CSplitterBar : public CSubclassedWindowT<CWindow> {
 public:
  // The bar's centre may move at most `leftRoom` pixels to the left and
  // `rightRoom` to the right of where it lies now.
  void SetRange(int leftRoom, int rightRoom);

  BEGIN_MSG_MAP(CSplitterBar)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLeftButtonDown)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLeftButtonUp)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
  END_MSG_MAP(CSubclassedWindowT<CWindow>)

 private:
  bool OnSetCursor(WPARAM, LPARAM, LRESULT& result);
  bool OnLeftButtonDown(WPARAM, LPARAM, LRESULT& result);
  bool OnMouseMove(WPARAM, LPARAM lParam, LRESULT& result);
  bool OnLeftButtonUp(WPARAM, LPARAM, LRESULT& result);
  bool OnPaint(WPARAM, LPARAM, LRESULT& result);

  int Centre() const;  // the bar's horizontal centre, screen x
  int ScreenX(LPARAM clientPoint) const;
  void DrawTrackingLine(int x) const;

  bool m_dragging = false;
  int m_position = 0;  // screen x of the tracking line
  int m_start = 0;     // screen x where the drag began
  int m_minimum = 0;
  int m_maximum = 0;
};
