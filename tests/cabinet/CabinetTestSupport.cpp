/*
 * Builds paths for the cabinet tests: the shared data folder, host paths from backslash-separated
 * stored names, folders ending in a separator, and filesystem paths from code-page strings.
 * Windows builds keep backslashes and convert through the ANSI code page, while other hosts use
 * forward slashes.
 */
#include "CabinetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef TESTDATA_DIR
#error TESTDATA_DIR must name the shared test data folder
#endif

std::string CabinetTestData(const std::string& name) {
  std::string folder = TESTDATA_DIR "/cab";
#ifdef _WIN32
  // Wine maps the Linux root to drive Z.
  if (!folder.empty() && folder[0] == '/') {
    for (char& c : folder) c = c == '/' ? '\\' : c;
    folder = "Z:" + folder;
  }
  const std::string path = folder + "\\" + name;
#else
  const std::string path = folder + "/" + name;
#endif
  // Only the folder is checked, so a missing file in it still returns a path.
  EXPECT_TRUE(std::filesystem::exists(folder)) << "test data folder missing: " << folder;
  return path;
}

std::string HostName(const std::string& name) {
#ifdef _WIN32
  return name;
#else
  std::string host = name;
  // Only backslashes that start a character (code page 932) are separators.
  for (std::size_t i = 0; i < host.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(host[i]);
    // A lead byte's next byte is skipped even if it is a backslash, so 0x95 followed by two
    // backslashes keeps the first and turns the second into '/'.
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;
    } else if (c == '\\') {
      host[i] = '/';
    }
  }
  return host;
#endif
}

std::string WithSeparator(const std::string& folder) {
#ifdef _WIN32
  return folder + "\\";
#else
  return folder + "/";
#endif
}

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::filesystem::path NativePath(const std::string& ansi) {
#ifdef _WIN32
  std::wstring wide(ansi.size() + 1, L'\0');
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  // If the conversion fails, n is zero and the returned path is empty.
  wide.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return std::filesystem::path(wide);
#else
  return std::filesystem::path(ansi);
#endif
}
