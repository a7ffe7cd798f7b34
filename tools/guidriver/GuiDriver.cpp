#include "GuiDriver.h"

#include <tlhelp32.h>

#include "UniqueHandle.h"

namespace guidriver {

namespace {

constexpr int kMessageBoxTextId = 0xFFFF;

std::wstring WideText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

std::string ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return ToUtf8(name);
}

std::string BaseName(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return ToUtf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

bool SameName(const std::string& a, const std::string& b) {
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, FromUtf8(a).c_str(), -1, FromUtf8(b).c_str(), -1) ==
         CSTR_EQUAL;
}

}  // namespace

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring FromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string ProcessExeName(DWORD pid) {
  const CKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return {};
  wchar_t path[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  const BOOL ok = QueryFullProcessImageNameW(process.Get(), 0, path, &size);
  return ok ? BaseName(path) : std::string();
}

std::vector<DWORD> ProcessesNamed(const std::string& exe) {
  std::vector<DWORD> found;
  const CFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    if (SameName(BaseName(entry.szExeFile), exe)) found.push_back(entry.th32ProcessID);
  }
  return found;
}

std::vector<DWORD> ProcessesUnder(const std::string& folder) {
  std::vector<DWORD> found;
  std::wstring prefix = FromUtf8(folder);
  if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
  const CFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    const CKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (!process) continue;
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    if (QueryFullProcessImageNameW(process.Get(), 0, path, &size) &&
        _wcsnicmp(path, prefix.c_str(), prefix.size()) == 0)
      found.push_back(entry.th32ProcessID);
  }
  return found;
}

WindowInfo Describe(HWND hwnd) {
  WindowInfo info;
  info.hwnd = hwnd;
  GetWindowThreadProcessId(hwnd, &info.pid);
  info.className = ClassOf(hwnd);
  info.title = WindowText(hwnd);
  info.exe = ProcessExeName(info.pid);
  return info;
}

std::string WindowText(HWND hwnd) { return ToUtf8(WideText(hwnd)); }

std::vector<WindowInfo> TopLevelWindows(const std::string& exe) {
  struct Search {
    std::string exe;
    std::vector<WindowInfo> found;
  } search{exe, {}};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (!IsWindowVisible(hwnd)) return TRUE;
        WindowInfo info = Describe(hwnd);
        if (s->exe.empty() || SameName(info.exe, s->exe)) s->found.push_back(info);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<ControlInfo> Controls(HWND parent) {
  std::vector<ControlInfo> controls;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    ControlInfo info;
    info.hwnd = child;
    info.id = GetDlgCtrlID(child);
    info.className = ClassOf(child);
    info.text = WindowText(child);
    info.visible = IsWindowVisible(child) != FALSE;
    info.enabled = IsWindowEnabled(child) != FALSE;
    GetWindowRect(child, &info.rect);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&info.rect), 2);
    controls.push_back(info);
  }
  return controls;
}

bool IsMessageBox(HWND hwnd) { return ClassOf(hwnd) == "#32770" && GetDlgItem(hwnd, kMessageBoxTextId) != nullptr; }

std::string MessageBoxText(HWND hwnd) { return WindowText(GetDlgItem(hwnd, kMessageBoxTextId)); }

HWND WaitForWindow(const std::string& exe, const std::string& title, bool messageBox, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    for (const WindowInfo& window : TopLevelWindows(exe)) {
      if (IsMessageBox(window.hwnd) != messageBox) continue;
      if (!title.empty() && window.title != title) continue;
      return window.hwnd;
    }
    if (GetTickCount64() >= deadline) return nullptr;
    Sleep(50);
  }
}

}  // namespace guidriver
