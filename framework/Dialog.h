// Modal dialogs built from a template, with a message map that routes window
// messages and WM_COMMAND ids to member functions:
//
//   BEGIN_MSG_MAP(CPasswordDialog)
//     MESSAGE_HANDLER(WM_SYSCOMMAND, OnSysCommand)
//     COMMAND_ID_HANDLER(IDC_RUN, OnRun)
//   END_MSG_MAP(CDialog)
//
// A handler returns true when it handled the message; `result` is what the
// dialog procedure returns through DWLP_MSGRESULT.
#pragma once

#include <windows.h>

#include <string>

class CDialog {
 public:
  explicit CDialog(UINT templateId) : m_templateId(templateId) {}
  virtual ~CDialog() = default;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog modally; returns the value given to EndDialog, or -1.
  INT_PTR DoModal(HWND parent = nullptr);
  void EndDialog(INT_PTR result) { ::EndDialog(m_hWnd, result); }

  HWND Handle() const { return m_hWnd; }
  HWND Item(int id) const { return GetDlgItem(m_hWnd, id); }
  std::string ItemText(int id) const;
  void SetItemText(int id, const char* text) const { SetDlgItemTextA(m_hWnd, id, text); }

 protected:
  // The default dialog behaviour; derived message maps fall back to it.
  virtual bool ProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  HWND m_hWnd = nullptr;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  UINT m_templateId;
};

#define BEGIN_MSG_MAP(theClass)                                                             \
 protected:                                                                                 \
  bool ProcessWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override { \
    (void)wParam;                                                                           \
    (void)lParam;

// bool OnMessage(WPARAM, LPARAM, LRESULT&)
#define MESSAGE_HANDLER(msg, func) \
  if (uMsg == (msg) && func(wParam, lParam, lResult)) return true;

// void OnCommand()
#define COMMAND_ID_HANDLER(id, func)                  \
  if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) { \
    func();                                           \
    lResult = 0;                                      \
    return true;                                      \
  }

#define END_MSG_MAP(baseClass)                                          \
  return baseClass::ProcessWindowMessage(uMsg, wParam, lParam, lResult); \
  }

// Centres a window on its visible owner, or on the work area of its monitor.
void CenterOnOwner(HWND hwnd);

// Draws `icon` centred in a minimised window, as dialogs without a class icon need.
void DrawMinimizedIcon(HWND hwnd, HICON icon);
