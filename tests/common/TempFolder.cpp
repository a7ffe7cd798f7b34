#include "TempFolder.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#define getpid() static_cast<int>(GetCurrentProcessId())
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  const fs::path folder = fs::temp_directory_path() /
                          ("tess-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  fs::create_directories(folder);
  m_folder = folder.string();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  fs::remove_all(m_folder, ignored);
}

std::string TempFolder::Path(const std::string& name) const {
#ifdef _WIN32
  return m_folder + "\\" + name;
#else
  return m_folder + "/" + name;
#endif
}

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::vector<unsigned char> data;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    unsigned char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) data.insert(data.end(), buffer, buffer + got);
    std::fclose(f);
  }
  return data;
}

void WriteAll(const std::string& path, const std::vector<unsigned char>& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot create " + path);
  if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

bool FileExists(const std::string& path) {
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}
