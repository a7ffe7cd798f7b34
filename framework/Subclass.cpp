#include "Subclass.h"

#include "ExceptionBarrier.h"

namespace {

constexpr UINT_PTR kSubclassId = 0x54455353;  // one subclass of ours per window
// The window property naming the target; comctl32's GetWindowSubclass has no import by name.
constexpr const char* kTargetProperty = "TessalyMessageTarget";

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* target = reinterpret_cast<CMessageTarget*>(data);
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, SubclassProc, kSubclassId);
    RemovePropA(hwnd, kTargetProperty);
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
  if (!hwnd || !SetWindowSubclass(hwnd, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(target))) return false;
  SetPropA(hwnd, kTargetProperty, target);
  return true;
}

void RemoveSubclass(HWND hwnd, CMessageTarget* target) {
  if (!IsWindow(hwnd) || GetPropA(hwnd, kTargetProperty) != target) return;
  RemoveWindowSubclass(hwnd, SubclassProc, kSubclassId);
  RemovePropA(hwnd, kTargetProperty);
}

bool IsSubclassed(HWND hwnd) { return hwnd && GetPropA(hwnd, kTargetProperty) != nullptr; }

bool ReflectNotification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const HWND control = NotifyingControl(msg, lParam);
  if (!IsSubclassed(control)) return false;
  result = SendMessageA(control, kReflectBase + msg, wParam, lParam);
  return true;
}
