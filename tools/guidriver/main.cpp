// guidriver: drives GUI programs from another process, for end-to-end tests.
// Every command prints one JSON object per line (UTF-8) and exits 0 on success,
// 1 when a window did not appear in time or an operation failed, 2 on bad usage.
// A command that succeeded ends with the line {"end":true}: a run that ends
// without it never ran (a Wine start that failed silently), even when its
// status is 0.
//
//   guidriver windows [--exe NAME]
//   guidriver wait-window --exe NAME [--title TEXT] [--timeout MS]
//   guidriver wait-msgbox --exe NAME [--timeout MS]
//   guidriver controls HWND
//   guidriver set-text HWND ID TEXT
//   guidriver click HWND ID             (posts the button's WM_COMMAND to the dialog)
//   guidriver click-when-written FILE HWND ID [--timeout MS]
//                                       (the same click, the moment FILE exists and holds a byte)
//   guidriver click-when-status [--click-first HWND:ID] --exe NAME --title TITLE TEXT_ID TEXT ID [--timeout MS]
//                                       (the same click in NAME's window TITLE, the moment its
//                                        control TEXT_ID reads TEXT; after the first click, if given)
//   guidriver wait-status --exe NAME --title TITLE TEXT_ID TEXT [--timeout MS]
//                                       (waits until that window's control TEXT_ID reads TEXT;
//                                        prints the window's controls as they are at that moment)
//   guidriver type HWND TEXT            (posts the characters to the control with the keyboard focus in HWND's thread)
//   guidriver focus HWND                (id of that control and its edit selection)
//   guidriver syscommand HWND CMD
//   guidriver answer HWND ok|cancel|yes|no
//   guidriver close HWND
//   guidriver wait-exit --exe NAME [--timeout MS]
//   guidriver kill --exe NAME | --under FOLDER
//   guidriver start PROGRAM [ARGUMENT...] [--cwd DIR] [--unset VAR] [--set VAR=VALUE]
//   guidriver hold FILE                 (opens FILE sharing nothing, prints a line, keeps it until ended)
//   guidriver files DIR                 (names in a folder, without . and ..)
//   guidriver capture HWND FILE.bmp     (the window as Wine's screen holds it)
//   guidriver listview HWND ID          (one line per row: the texts of every column, selection)
//   guidriver treeview HWND ID          (one line per item in display order: depth, text, state)
//   guidriver progress HWND ID          (position and range of a progress bar)
//   guidriver attributes PATH           (GetFileAttributes of a file or folder)
//   guidriver send HWND MSG WPARAM LPARAM   (SendMessage; prints its result)
//   guidriver resize HWND WIDTH HEIGHT  (SetWindowPos; prints the window's size afterwards)
//   guidriver move HWND X Y             (SetWindowPos: the window's top left corner on the screen)
//   guidriver drag HWND ID DX           (left button down on control ID, moved DX pixels, released)
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "GuiDriver.h"
#include "Json.h"
#include "RemoteControls.h"
#include "UniqueHandle.h"

using namespace guidriver;

namespace {

struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;

  std::string Option(const std::string& name, const std::string& fallback = "") const {
    const auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
  DWORD Timeout() const { return static_cast<DWORD>(std::stoul(Option("timeout", "10000"))); }
};

Arguments Parse(int argc, wchar_t** argv) {
  Arguments args;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = ToUtf8(argv[i]);
    if (arg.rfind("--", 0) == 0 && i + 1 < argc) {
      args.options[arg.substr(2)] = ToUtf8(argv[++i]);
    } else {
      args.positional.push_back(arg);
    }
  }
  return args;
}

HWND HandleArg(const std::string& text) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(text))); }

void Print(const JsonObject& object) {
  const std::string line = object.Text() + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

JsonObject WindowJson(const WindowInfo& w) {
  JsonObject o;
  o.Add("hwnd", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w.hwnd)));
  o.Add("pid", static_cast<unsigned long long>(w.pid));
  o.Add("class", w.className);
  o.Add("title", w.title);
  o.Add("exe", w.exe);
  o.Add("messageBox", IsMessageBox(w.hwnd));
  // Where the window is on the screen, to find it in a screenshot.
  RECT rect{};
  GetWindowRect(w.hwnd, &rect);
  o.Add("left", static_cast<long long>(rect.left));
  o.Add("top", static_cast<long long>(rect.top));
  o.Add("right", static_cast<long long>(rect.right));
  o.Add("bottom", static_cast<long long>(rect.bottom));
  return o;
}

// One line per control: id, class, text, visibility, state and place.
void PrintControls(HWND parent) {
  for (const ControlInfo& c : Controls(parent)) {
    JsonObject o;
    o.Add("hwnd", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(c.hwnd)));
    o.Add("id", static_cast<long long>(c.id));
    o.Add("class", c.className);
    o.Add("text", c.text);
    o.Add("visible", c.visible);
    o.Add("enabled", c.enabled);
    o.Add("left", static_cast<long long>(c.rect.left));
    o.Add("top", static_cast<long long>(c.rect.top));
    o.Add("right", static_cast<long long>(c.rect.right));
    o.Add("bottom", static_cast<long long>(c.rect.bottom));
    Print(o);
  }
}

int Fail(const std::string& why) {
  JsonObject o;
  o.Add("error", why);
  Print(o);
  return 1;
}

int PostCommand(HWND dialog, int id) {
  if (!IsWindow(dialog)) return Fail("no such window");
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  return 0;
}

// Clicks as soon as a job has started writing FILE: waiting here instead of in
// the test spares the start of a second driver process, by which time a fast
// job may be done.
int ClickWhenWritten(const std::wstring& file, HWND dialog, int id, DWORD timeout) {
  const DWORD start = GetTickCount();
  for (;;) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) && (data.nFileSizeLow || data.nFileSizeHigh))
      return PostCommand(dialog, id);
    if (GetTickCount() - start > timeout) return Fail("the file was never written");
    Sleep(1);
  }
}

// The first window of NAME titled TITLE (no message box) whose control
// TEXT_ID reads TEXT, polled every 2 ms; nullptr when the time is up. Started
// before a job's step, it catches a step that lasts a few milliseconds.
HWND WaitForStatus(const std::string& exe, const std::string& title, int textId, const std::string& text,
                   DWORD timeout) {
  const DWORD start = GetTickCount();
  for (;;) {
    for (const WindowInfo& w : TopLevelWindows(exe)) {
      if (w.title != title || IsMessageBox(w.hwnd)) continue;
      const HWND control = GetDlgItem(w.hwnd, textId);
      if (control && WindowText(control) == text) return w.hwnd;
    }
    if (GetTickCount() - start > timeout) return nullptr;
    Sleep(2);
  }
}

// Clicks the moment a job shows a step, after a first click that starts the
// job when given: one driver run, since by a second run's start a fast job
// may be past the step.
int ClickWhenStatus(const std::string& first, const std::string& exe, const std::string& title, int textId,
                    const std::string& text, int id, DWORD timeout) {
  if (!first.empty()) {
    const std::size_t colon = first.find(':');
    if (colon == std::string::npos) return 2;
    if (const int failed = PostCommand(HandleArg(first.substr(0, colon)), std::stoi(first.substr(colon + 1))))
      return failed;
  }
  const HWND window = WaitForStatus(exe, title, textId, text, timeout);
  return window ? PostCommand(window, id) : Fail("the text never showed");
}

int Send(HWND hwnd, const std::string& msg, const std::string& wParam, const std::string& lParam) {
  if (!IsWindow(hwnd)) return Fail("no such window");
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, static_cast<UINT>(std::stoul(msg, nullptr, 0)), std::stoull(wParam, nullptr, 0),
                           static_cast<LPARAM>(std::stoll(lParam, nullptr, 0)), SMTO_ABORTIFHUNG, 5000, &result))
    return Fail("send timed out");
  JsonObject o;
  o.Add("result", static_cast<unsigned long long>(result));
  Print(o);
  return 0;
}

int Resize(HWND hwnd, int width, int height) {
  if (!IsWindow(hwnd)) return Fail("no such window");
  SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  JsonObject o;
  o.Add("width", static_cast<long long>(rect.right - rect.left));
  o.Add("height", static_cast<long long>(rect.bottom - rect.top));
  Print(o);
  return 0;
}

// Posts the mouse messages of a drag to the control itself, in its client coordinates.
int Drag(HWND dialog, int id, int dx) {
  const HWND control = GetDlgItem(dialog, id);
  if (!control) return Fail("no such control");
  RECT client{};
  GetClientRect(control, &client);
  const int x = (client.left + client.right) / 2, y = (client.top + client.bottom) / 2;
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x + dx / 2), y));
  PostMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x + dx), y));
  PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x + dx), y));
  return 0;
}

// The window with the keyboard focus in the thread that owns `hwnd`, or null.
HWND FocusOf(HWND hwnd) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!IsWindow(hwnd) || !GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// Types as a keyboard would: each character goes to the focused control as
// WM_CHAR, so it replaces a selection and is inserted at the caret otherwise.
int Type(HWND hwnd, const std::string& text) {
  const HWND focus = FocusOf(hwnd);
  if (!focus) return Fail("no focus");
  for (wchar_t c : FromUtf8(text)) PostMessageW(focus, WM_CHAR, c, 1);
  return 0;
}

int Focus(HWND hwnd) {
  const HWND focus = FocusOf(hwnd);
  if (!focus) return Fail("no focus");
  DWORD start = 0, end = 0;
  SendMessageTimeoutW(focus, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end), SMTO_ABORTIFHUNG,
                      5000, nullptr);
  JsonObject o;
  o.Add("id", static_cast<long long>(GetDlgCtrlID(focus)));
  o.Add("selStart", static_cast<long long>(start));
  o.Add("selEnd", static_cast<long long>(end));
  Print(o);
  return 0;
}

// Starts a program detached from the driver, optionally in another folder and
// without one environment variable; prints its process id.
int Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
          const std::string& unset, const std::string& set) {
  // Both the removed and the replaced variable leave the inherited block.
  std::vector<std::wstring> dropped;
  if (!unset.empty()) dropped.push_back(FromUtf8(unset) + L"=");
  if (!set.empty()) dropped.push_back(FromUtf8(set.substr(0, set.find('=') + 1)));
  std::wstring environment;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
      bool keep = true;
      for (const std::wstring& prefix : dropped) keep = keep && _wcsnicmp(entry, prefix.c_str(), prefix.size()) != 0;
      if (keep) environment.append(entry).push_back(L'\0');
    }
    FreeEnvironmentStringsW(block);
  }
  if (!set.empty()) environment.append(FromUtf8(set)).push_back(L'\0');
  environment.push_back(L'\0');
  std::wstring commandLine = L"\"" + FromUtf8(program) + L"\"";
  for (const std::string& argument : arguments) commandLine += L" \"" + FromUtf8(argument) + L"\"";
  const std::wstring cwd = FromUtf8(folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      environment.data(), cwd.empty() ? nullptr : cwd.c_str(), &startup, &process))
    return Fail("cannot start, error " + std::to_string(GetLastError()));
  const CKernelHandle thread(process.hThread), started(process.hProcess);
  JsonObject o;
  o.Add("pid", static_cast<unsigned long long>(process.dwProcessId));
  Print(o);
  return 0;
}

// Copies the window's rectangle of the screen into a 24-bit BMP file.
int Capture(HWND hwnd, const std::string& file) {
  RECT rect;
  if (!IsWindow(hwnd) || !GetWindowRect(hwnd, &rect)) return Fail("no such window");
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, previous);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * height);
  GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof header + sizeof info;
  header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* out = _wfopen(FromUtf8(file).c_str(), L"wb");
  if (!out) return Fail("cannot write the file");
  std::fwrite(&header, sizeof header, 1, out);
  std::fwrite(&info, sizeof info, 1, out);
  std::fwrite(pixels.data(), 1, pixels.size(), out);
  std::fclose(out);
  return 0;
}

int Run(const std::string& command, const Arguments& args) {
  const auto& pos = args.positional;
  if (command == "windows") {
    for (const WindowInfo& w : TopLevelWindows(args.Option("exe"))) Print(WindowJson(w));
    return 0;
  }
  if (command == "wait-window" || command == "wait-msgbox") {
    const bool messageBox = command == "wait-msgbox";
    HWND hwnd = WaitForWindow(args.Option("exe"), args.Option("title"), messageBox, args.Timeout());
    if (!hwnd) return Fail("timed out");
    JsonObject o = WindowJson(Describe(hwnd));
    if (messageBox) o.Add("text", MessageBoxText(hwnd));
    Print(o);
    return 0;
  }
  if (command == "controls" && pos.size() == 1) {
    const HWND parent = HandleArg(pos[0]);
    if (!IsWindow(parent)) return Fail("no such window");
    PrintControls(parent);
    return 0;
  }
  if (command == "wait-status" && pos.size() == 2) {
    const HWND window = WaitForStatus(args.Option("exe"), args.Option("title"), std::stoi(pos[0]), pos[1],
                                      args.Timeout());
    if (!window) return Fail("the text never showed");
    PrintControls(window);
    return 0;
  }
  if (command == "set-text" && pos.size() == 3) {
    const HWND control = GetDlgItem(HandleArg(pos[0]), std::stoi(pos[1]));
    if (!control) return Fail("no such control");
    const std::wstring text = FromUtf8(pos[2]);
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000,
                             &ignored))
      return Fail("set-text timed out");
    return 0;
  }
  if (command == "click" && pos.size() == 2) return PostCommand(HandleArg(pos[0]), std::stoi(pos[1]));
  if (command == "click-when-written" && pos.size() == 3)
    return ClickWhenWritten(FromUtf8(pos[0]), HandleArg(pos[1]), std::stoi(pos[2]), args.Timeout());
  if (command == "click-when-status" && pos.size() == 3)
    return ClickWhenStatus(args.Option("click-first"), args.Option("exe"), args.Option("title"), std::stoi(pos[0]),
                           pos[1], std::stoi(pos[2]), args.Timeout());
  if (command == "type" && pos.size() == 2) return Type(HandleArg(pos[0]), pos[1]);
  if (command == "focus" && pos.size() == 1) return Focus(HandleArg(pos[0]));
  if (command == "answer" && pos.size() == 2) {
    static const std::map<std::string, int> buttons = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};
    const auto it = buttons.find(pos[1]);
    if (it == buttons.end()) return 2;
    return PostCommand(HandleArg(pos[0]), it->second);
  }
  if (command == "syscommand" && pos.size() == 2) {
    const HWND hwnd = HandleArg(pos[0]);
    if (!IsWindow(hwnd)) return Fail("no such window");
    PostMessageW(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(std::stoul(pos[1])), 0);
    return 0;
  }
  if (command == "send" && pos.size() == 4) return Send(HandleArg(pos[0]), pos[1], pos[2], pos[3]);
  if (command == "resize" && pos.size() == 3) return Resize(HandleArg(pos[0]), std::stoi(pos[1]), std::stoi(pos[2]));
  if (command == "move" && pos.size() == 3) {
    const HWND hwnd = HandleArg(pos[0]);
    if (!IsWindow(hwnd)) return Fail("no such window");
    SetWindowPos(hwnd, nullptr, std::stoi(pos[1]), std::stoi(pos[2]), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  if (command == "drag" && pos.size() == 3) return Drag(HandleArg(pos[0]), std::stoi(pos[1]), std::stoi(pos[2]));
  if (command == "close" && pos.size() == 1) {
    const HWND hwnd = HandleArg(pos[0]);
    if (!IsWindow(hwnd)) return Fail("no such window");
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == "wait-exit") {
    const ULONGLONG deadline = GetTickCount64() + args.Timeout();
    while (!ProcessesNamed(args.Option("exe")).empty()) {
      if (GetTickCount64() >= deadline) return Fail("still running");
      Sleep(50);
    }
    return 0;
  }
  if (command == "kill") {
    const std::string under = args.Option("under");
    for (DWORD pid : under.empty() ? ProcessesNamed(args.Option("exe")) : ProcessesUnder(under)) {
      if (const CKernelHandle process{OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)}) {
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), 5000);
      }
    }
    return 0;
  }
  if (command == "hold" && pos.size() == 1) {
    const CFileHandle file(CreateFileW(FromUtf8(pos[0]).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return Fail("cannot open, error " + std::to_string(GetLastError()));
    JsonObject o;
    o.Add("held", pos[0]);
    Print(o);
    for (;;) Sleep(INFINITE);
  }
  if (command == "start" && !pos.empty())
    return Start(pos[0], {pos.begin() + 1, pos.end()}, args.Option("cwd"), args.Option("unset"), args.Option("set"));
  if ((command == "listview" || command == "treeview") && pos.size() == 2) {
    const HWND control = GetDlgItem(HandleArg(pos[0]), std::stoi(pos[1]));
    if (!control) return Fail("no such control");
    if (command == "listview") {
      std::vector<ListRow> rows;
      if (!ReadListView(control, rows)) return Fail("cannot reach the control's process");
      for (const ListRow& row : rows) {
        JsonObject o;
        o.Add("texts", row.texts);
        o.Add("selected", row.selected);
        o.Add("image", static_cast<long long>(row.image));
        // The label's rectangle, for clicks on the row.
        o.Add("left", static_cast<long long>(row.label.left));
        o.Add("top", static_cast<long long>(row.label.top));
        o.Add("right", static_cast<long long>(row.label.right));
        o.Add("bottom", static_cast<long long>(row.label.bottom));
        Print(o);
      }
    } else {
      std::vector<TreeNode> nodes;
      if (!ReadTreeView(control, nodes)) return Fail("cannot reach the control's process");
      for (const TreeNode& node : nodes) {
        JsonObject o;
        o.Add("depth", static_cast<long long>(node.depth));
        o.Add("text", node.text);
        o.Add("expanded", node.expanded);
        o.Add("selected", node.selected);
        Print(o);
      }
    }
    return 0;
  }
  if (command == "capture" && pos.size() == 2) return Capture(HandleArg(pos[0]), pos[1]);
  if (command == "files" && pos.size() == 1) {
    WIN32_FIND_DATAW found;
    const CFindHandle search(FindFirstFileW((FromUtf8(pos[0]) + L"\\*").c_str(), &found));
    if (!search) return Fail("no such folder");
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      JsonObject o;
      o.Add("name", ToUtf8(name));
      o.Add("attributes", static_cast<unsigned long long>(found.dwFileAttributes));
      Print(o);
    } while (FindNextFileW(search.Get(), &found));
    return 0;
  }
  if (command == "progress" && pos.size() == 2) {
    const HWND bar = GetDlgItem(HandleArg(pos[0]), std::stoi(pos[1]));
    if (!bar) return Fail("no such control");
    JsonObject o;
    o.Add("pos", static_cast<long long>(SendMessageW(bar, PBM_GETPOS, 0, 0)));
    o.Add("lower", static_cast<long long>(SendMessageW(bar, PBM_GETRANGE, TRUE, 0)));
    o.Add("upper", static_cast<long long>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0)));
    Print(o);
    return 0;
  }
  if (command == "attributes" && pos.size() == 1) {
    const DWORD attributes = GetFileAttributesW(FromUtf8(pos[0]).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Fail("no such file");
    JsonObject o;
    o.Add("attributes", static_cast<unsigned long long>(attributes));
    Print(o);
    return 0;
  }
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: guidriver COMMAND ... (see the source's head comment)\n", stderr);
    return 2;
  }
  try {
    const int result = Run(ToUtf8(argv[1]), Parse(argc, argv));
    if (result == 2) std::fputs("guidriver: bad usage\n", stderr);
    if (result == 0) {
      JsonObject end;
      end.Add("end", true);
      Print(end);
    }
    return result;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "guidriver: %s\n", e.what());
    return 2;
  }
}
