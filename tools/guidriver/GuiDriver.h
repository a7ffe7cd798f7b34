// Finds and drives the windows of other processes by window messages, for
// end-to-end tests of our GUI programs. Texts are handled as UTF-16 and
// reported as UTF-8.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace guidriver {

struct WindowInfo {
  HWND hwnd = nullptr;
  DWORD pid = 0;
  std::string className;
  std::string title;
  std::string exe;  // image file name without folder
};

struct ControlInfo {
  HWND hwnd = nullptr;
  int id = 0;
  std::string className;
  std::string text;
  bool visible = false;
  bool enabled = false;
  RECT rect{};  // in the parent's client coordinates
};

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// Image file name (no folder) of a process, or "".
std::string ProcessExeName(DWORD pid);
// Ids of running processes whose image file name equals `exe` (case-insensitive).
std::vector<DWORD> ProcessesNamed(const std::string& exe);
// Ids of running processes whose image file lies below `folder`.
std::vector<DWORD> ProcessesUnder(const std::string& folder);

// Visible top-level windows, of processes named `exe` when it is not empty.
std::vector<WindowInfo> TopLevelWindows(const std::string& exe);
std::vector<ControlInfo> Controls(HWND parent);
WindowInfo Describe(HWND hwnd);
std::string WindowText(HWND hwnd);

// A message box is a dialog with the standard message text control.
bool IsMessageBox(HWND hwnd);
std::string MessageBoxText(HWND hwnd);

// Polls every 50 ms until `found` or the time limit; returns the window or nullptr.
HWND WaitForWindow(const std::string& exe, const std::string& title, bool messageBox, DWORD timeoutMs);

}  // namespace guidriver
