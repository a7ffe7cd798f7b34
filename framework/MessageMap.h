// Message maps: a class routes window messages to member functions by
// declaring, inside its body,
//
//   BEGIN_MSG_MAP(CMainDialog)
//     CHAIN_MSG_MAP_MEMBER(m_anchors)
//     MSG_WM_SIZE(OnSize)
//     COMMAND_ID_HANDLER(IDC_NEXT, OnNext)
//     NOTIFY_HANDLER(IDC_SPLITTER, kSplitterMoved, OnSplitterMoved)
//     REFLECT_NOTIFICATIONS()
//   END_MSG_MAP(CDialog)
//
// Entries are tried in order; the first that handles the message ends the
// search, and END_MSG_MAP falls back to the base class. Every handler's
// signature is written above its entry. `lResult` is the message's result:
// a dialog returns it through DWLP_MSGRESULT (or directly, for the messages
// that need it), a subclassed control from its window procedure.
#pragma once

#include <windows.h>

#include <commctrl.h>

// Something whose messages a message map handles: dialogs and subclassed controls.
class CMessageTarget {
 public:
  virtual bool ProcessWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
  // The window is gone (WM_NCDESTROY has been handled).
  virtual void OnWindowGone() {}

 protected:
  CMessageTarget() = default;
  ~CMessageTarget() = default;
};

// A control that handles its own notifications gets them back from its parent
// as kReflectBase + the original message (WM_NOTIFY, WM_DRAWITEM).
constexpr UINT kReflectBase = WM_USER + 0x1C00;

// Sends WM_NOTIFY or WM_DRAWITEM back to the control it came from when that
// control is subclassed by the framework. True when it was reflected.
bool ReflectNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

#define BEGIN_MSG_MAP(theClass)                                                             \
 protected:                                                                                 \
  bool ProcessWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override { \
    (void)wParam;                                                                           \
    (void)lParam;

#define END_MSG_MAP(baseClass)                                           \
  return baseClass::ProcessWindowMessage(uMsg, wParam, lParam, lResult); \
  }

// bool func(WPARAM, LPARAM, LRESULT& result): true when handled
#define MESSAGE_HANDLER(msg, func) \
  if (uMsg == (msg) && func(wParam, lParam, lResult)) return true;

// void func(): WM_COMMAND from control or menu item `id`, any notification code
#define COMMAND_ID_HANDLER(id, func)                  \
  if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) { \
    func();                                           \
    lResult = 0;                                      \
    return true;                                      \
  }

// void func(): WM_COMMAND from control `id` with notification `notifyCode`
#define COMMAND_HANDLER(id, notifyCode, func)                                            \
  if (uMsg == WM_COMMAND && LOWORD(wParam) == (id) && HIWORD(wParam) == (notifyCode)) { \
    func();                                                                        \
    lResult = 0;                                                                   \
    return true;                                                                   \
  }

// LRESULT func(NMHDR* header): WM_NOTIFY from control `id` with code `notifyCode`
#define NOTIFY_HANDLER(id, notifyCode, func)                                      \
  if (uMsg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->idFrom == static_cast<UINT_PTR>(id) && \
      reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode)) {  \
    lResult = func(reinterpret_cast<NMHDR*>(lParam));                       \
    return true;                                                            \
  }

// Hands every message to `member.ProcessWindowMessage(hwnd, ...)` first; the
// member (anchors, splitter) handles what is its own and returns false for the
// rest, or for what others should see too.
#define CHAIN_MSG_MAP_MEMBER(member) \
  if ((member).ProcessWindowMessage(this->m_hWnd, uMsg, wParam, lParam, lResult)) return true;

// void func(UINT sizeType, int clientWidth, int clientHeight)
#define MSG_WM_SIZE(func)                                                            \
  if (uMsg == WM_SIZE) {                                                             \
    func(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); \
    lResult = 0;                                                                     \
    return true;                                                                     \
  }

// void func(int clientLeft, int clientTop): the window has moved (screen coordinates)
#define MSG_WM_MOVE(func)                                                          \
  if (uMsg == WM_MOVE) {                                                           \
    func(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); \
    lResult = 0;                                                                   \
    return true;                                                                   \
  }

// void func(MINMAXINFO* info)
#define MSG_WM_GETMINMAXINFO(func)              \
  if (uMsg == WM_GETMINMAXINFO) {               \
    func(reinterpret_cast<MINMAXINFO*>(lParam)); \
    lResult = 0;                                \
    return true;                                \
  }

// void func(int controlId, DRAWITEMSTRUCT* item): an owner-drawn child of this window
#define MSG_WM_DRAWITEM(func)                                                       \
  if (uMsg == WM_DRAWITEM) {                                                        \
    func(static_cast<int>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));     \
    lResult = TRUE;                                                                 \
    return true;                                                                    \
  }

// void func(HWND window, POINT screenPoint): x and y are -1 when the menu key was used
#define MSG_WM_CONTEXTMENU(func)                                                                      \
  if (uMsg == WM_CONTEXTMENU) {                                                                       \
    func(reinterpret_cast<HWND>(wParam), POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}); \
    lResult = 0;                                                                                      \
    return true;                                                                                      \
  }

// bool func(): true when it painted; false leaves painting to the default
#define MSG_WM_PAINT(func)     \
  if (uMsg == WM_PAINT && func()) { \
    lResult = 0;               \
    return true;               \
  }

// HICON func(): the icon dragged for a minimised window without a class icon
#define MSG_WM_QUERYDRAGICON(func)                  \
  if (uMsg == WM_QUERYDRAGICON) {                   \
    lResult = reinterpret_cast<LRESULT>(func());    \
    return true;                                    \
  }

// bool func(UINT command): true when handled; false leaves it to the default
#define MSG_WM_SYSCOMMAND(func)                                   \
  if (uMsg == WM_SYSCOMMAND && func(static_cast<UINT>(wParam))) { \
    lResult = 0;                                                  \
    return true;                                                  \
  }

// void func(): the window is being destroyed; the default handling follows
#define MSG_WM_DESTROY(func) \
  if (uMsg == WM_DESTROY) func();

// Sends notifications of children that handle their own (subclassed by the
// framework) back to them; place it after the entries of this window's own.
#define REFLECT_NOTIFICATIONS() \
  if (ReflectNotification(uMsg, wParam, lParam, lResult)) return true;

// In a control's own map. LRESULT func(NMHDR* header): a reflected WM_NOTIFY with code `notifyCode`
#define REFLECTED_NOTIFY_CODE_HANDLER(notifyCode, func)                                               \
  if (uMsg == kReflectBase + WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(notifyCode)) { \
    lResult = func(reinterpret_cast<NMHDR*>(lParam));                                           \
    return true;                                                                                \
  }

// In a control's own map. void func(DRAWITEMSTRUCT* item): a reflected WM_DRAWITEM
#define REFLECTED_MSG_WM_DRAWITEM(func)                    \
  if (uMsg == kReflectBase + WM_DRAWITEM) {                \
    func(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));       \
    lResult = TRUE;                                        \
    return true;                                           \
  }
