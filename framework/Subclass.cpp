#include "Subclass.h"

#include "ExceptionBarrier.h"

namespace {

constexpr UINT_PTR kSubclassId = 0x54455353;  // one subclass of ours per window

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* target = reinterpret_cast<CMessageTarget*>(data);
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, SubclassProc, kSubclassId);
    target->OnWindowGone();
    return DefSubclassProc(hwnd, msg, wParam, lParam);
  }
  LRESULT result = 0;
  const bool handled = CallGuarded("subclass procedure", false,
                                   [&] { return target->ProcessWindowMessage(msg, wParam, lParam, result); });
  return handled ? result : DefSubclassProc(hwnd, msg, wParam, lParam);
}

// The control a notification comes from, if it is a child window.
HWND NotifyingControl(UINT msg, LPARAM lParam) {
  if (msg == WM_NOTIFY) return reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
  if (msg == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    return item->CtlType == ODT_MENU ? nullptr : item->hwndItem;
  }
  return nullptr;
}

}  // namespace

bool InstallSubclass(HWND hwnd, CMessageTarget* target) {
  return hwnd && SetWindowSubclass(hwnd, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(target));
}

void RemoveSubclass(HWND hwnd, CMessageTarget* target) {
  DWORD_PTR installed = 0;
  if (GetWindowSubclass(hwnd, SubclassProc, kSubclassId, &installed) &&
      installed == reinterpret_cast<DWORD_PTR>(target))
    RemoveWindowSubclass(hwnd, SubclassProc, kSubclassId);
}

bool IsSubclassed(HWND hwnd) {
  DWORD_PTR installed = 0;
  return hwnd && GetWindowSubclass(hwnd, SubclassProc, kSubclassId, &installed);
}

bool ReflectNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const HWND control = NotifyingControl(msg, lParam);
  if (!IsSubclassed(control)) return false;
  result = SendMessageA(control, kReflectBase + msg, wParam, lParam);
  return true;
}
