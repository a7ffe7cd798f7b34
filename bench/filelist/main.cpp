// filelist_bench: how long Sealdesk's file list takes to show a large folder,
// against the least any list of that folder must do in the same run: list it
// and open, read 60 bytes of (what the kind test needs) and close every file.
//
//   filelist_bench [--files N] [--runs R] [--folder DIR]
//
// Without --folder it fills a scratch folder under %TEMP% with N small files
// (every tenth one a folder), made once and kept for later runs. Each run times
// the fill, then the bare loop; the figures are the medians.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FileListCtrl.h"
#include "Subclass.h"
#include "UniqueHandle.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string MakeScratchFolder(unsigned count) {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string folder = std::string(temp) + "filelist_bench_" + std::to_string(count) + "\\";
  if (GetFileAttributesA((folder + "done").c_str()) != INVALID_FILE_ATTRIBUTES) return folder;
  CreateDirectoryA(folder.c_str(), nullptr);
  char content[1024];
  std::memset(content, 'x', sizeof content);
  for (unsigned i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "item%05u", i);
    if (i % 10 == 0) {
      CreateDirectoryA((folder + name).c_str(), nullptr);
      continue;
    }
    const CFileHandle file(CreateFileA((folder + name + ".txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    WriteFile(file.Get(), content, sizeof content, &written, nullptr);
  }
  CloseHandle(CreateFileA((folder + "done").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  return folder;
}

// The floor: every entry listed, every file opened, its first 60 bytes read, closed.
unsigned BareLoop(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  const CFindHandle search(FindFirstFileA((folder + "*").c_str(), &entry));
  unsigned seen = 0;
  if (!search) return 0;
  do {
    if (std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0) continue;
    ++seen;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const CFileHandle file(CreateFileA((folder + entry.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
    char head[60];
    DWORD read = 0;
    ReadFile(file.Get(), head, sizeof head, &read, nullptr);
  } while (FindNextFileA(search.Get(), &entry));
  return seen;
}

LRESULT CALLBACK ReflectingWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ReflectNotification(msg, wParam, lParam, result)) return result;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  unsigned files = 10000, runs = 5;
  std::string folder;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--files") == 0) files = static_cast<unsigned>(std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--runs") == 0) runs = static_cast<unsigned>(std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--folder") == 0) folder = argv[i + 1];
  }
  if (folder.empty()) folder = MakeScratchFolder(files);
  if (folder.back() != '\\') folder += '\\';

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  // The list as Sealdesk shows it: a visible report list in a window that
  // hands its notifications back to it.
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ReflectingWindowProc;
  windowClass.lpszClassName = "FileListBench";
  RegisterClassA(&windowClass);
  const HWND window = CreateWindowA("FileListBench", "filelist_bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 700,
                                    400, nullptr, nullptr, nullptr, nullptr);
  const HWND listWindow = CreateWindowA(WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0,
                                        680, 360, window, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
  const HIMAGELIST images = ImageList_Create(17, 16, ILC_COLOR24 | ILC_MASK, 16, 0);
  CFileListCtrl list;
  list.Subclass(listWindow);
  list.SetUp(images, CProfile("Software\\QRM\\SealdeskFileListBench"));

  std::vector<double> fills, loops;
  unsigned rows = 0, seen = 0;
  for (unsigned run = 0; run < runs; ++run) {
    list.ClearFolder();
    Clock::time_point start = Clock::now();
    list.ShowFolder(folder);
    fills.push_back(Milliseconds(start));
    rows = static_cast<unsigned>(SendMessageA(listWindow, LVM_GETITEMCOUNT, 0, 0));
    start = Clock::now();
    seen = BareLoop(folder);
    loops.push_back(Milliseconds(start));
  }
  const double fill = Median(fills), loop = Median(loops);
  std::printf("folder %s: %u rows listed, %u entries in the bare loop\n", folder.c_str(), rows, seen);
  std::printf("fill %.1f ms, bare loop %.1f ms (medians of %u runs): ratio %.2f\n", fill, loop, runs, fill / loop);
  list.Unsubclass();
  DestroyWindow(window);
  ImageList_Destroy(images);
  return 0;
}
