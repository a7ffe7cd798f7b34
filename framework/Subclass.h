// Subclassing of a control through comctl32's SetWindowSubclass: the control's
// messages pass the derived class's message map first and go on to the
// control's own procedure when the map does not handle them.
//
//   class CSortHeaderCtrl : public CSubclassedWindowT<CHeaderCtrl> {
//     BEGIN_MSG_MAP(CSortHeaderCtrl)
//       REFLECTED_MSG_WM_DRAWITEM(DrawItem)
//     END_MSG_MAP(CSubclassedWindowT<CHeaderCtrl>)
//   };
//   header.Subclass(list.Header());
#pragma once

#include <windows.h>

#include "MessageMap.h"
#include "Window.h"

// Routes the messages of `hwnd` to `target` until RemoveSubclass or the window's end.
bool InstallSubclass(HWND hwnd, CMessageTarget* target);
void RemoveSubclass(HWND hwnd, CMessageTarget* target);
// True when `hwnd` is subclassed by the framework.
bool IsSubclassed(HWND hwnd);

template <class TBase = CWindow>
class CSubclassedWindowT : public TBase, public CMessageTarget {
 public:
  CSubclassedWindowT() = default;
  ~CSubclassedWindowT() { Unsubclass(); }
  CSubclassedWindowT(const CSubclassedWindowT&) = delete;
  CSubclassedWindowT& operator=(const CSubclassedWindowT&) = delete;

  bool Subclass(HWND hwnd) {
    this->m_hWnd = hwnd;
    return InstallSubclass(hwnd, this);
  }
  void Unsubclass() {
    if (this->m_hWnd) RemoveSubclass(this->m_hWnd, this);
    this->m_hWnd = nullptr;
  }

  bool ProcessWindowMessage(UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
  void OnWindowGone() override { this->m_hWnd = nullptr; }

 protected:
  // The control's own handling, for a handler that adds to it.
  LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return DefSubclassProc(this->m_hWnd, msg, wParam, lParam);
  }
};

using CSubclassedWindow = CSubclassedWindowT<CWindow>;
