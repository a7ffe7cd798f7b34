// Modal dialogs built from a template, with a message map (MessageMap.h):
//
//   BEGIN_MSG_MAP(CPasswordDialog)
//     MSG_WM_SYSCOMMAND(OnSysCommand)
//     COMMAND_ID_HANDLER(IDC_RUN, OnRun)
//   END_MSG_MAP(CDialog)
//
// The dialog procedure returns a handled message's result through
// DWLP_MSGRESULT, except for the messages whose result it must return itself
// (WM_INITDIALOG, WM_CTLCOLOR*, WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM,
// WM_QUERYDRAGICON). No exception leaves a handler: it is reported and the
// message counts as not handled.
#pragma once

#include <windows.h>

#include <string>

#include "MessageMap.h"
#include "Window.h"

class CDialog : public CWindow, public CMessageTarget {
 public:
  explicit CDialog(UINT templateId) : m_templateId(templateId) {}
  virtual ~CDialog() = default;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog modally; returns the value given to EndDialog, or -1.
  INT_PTR DoModal(HWND parent = nullptr);
  void EndDialog(INT_PTR result) { ::EndDialog(m_hWnd, result); }

  std::string ItemText(int id) const { return CWindow(Item(id)).Text(); }
  void SetItemText(int id, const char* text) const { SetDlgItemTextA(m_hWnd, id, text); }

  // The default dialog behaviour; derived message maps fall back to it.
  bool ProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnWindowGone() override { m_hWnd = nullptr; }

  // True for the messages whose result a dialog procedure returns directly.
  static bool ReturnsResultDirectly(UINT msg);

 protected:
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  UINT m_templateId;
};

// Centres a window on its visible owner, or on the work area of its monitor.
void CenterOnOwner(HWND hwnd);

// Draws `icon` centred in a minimised window, as dialogs without a class icon need.
void DrawMinimizedIcon(HWND hwnd, HICON icon);
