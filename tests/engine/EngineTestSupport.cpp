#include "EngineTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <random>

bool CScriptedUser::AskYesNo(unsigned textId, unsigned captionId, const char* suffix) {
  events.push_back({true, textId, captionId, suffix ? suffix : ""});
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected question " << textId;
    return false;
  }
  const bool answer = answers.front();
  answers.pop_front();
  return answer;
}

void CScriptedUser::ShowMessage(unsigned textId, unsigned captionId, const char* suffix, JobMessageIcon) {
  events.push_back({false, textId, captionId, suffix ? suffix : ""});
}

CEngineScratch::CEngineScratch() {
  m_root = m_folder.Path("");
  CreateDirectoryA(Src().c_str(), nullptr);
  CreateDirectoryA(Dst().c_str(), nullptr);
  CreateDirectoryA((m_root + "tmp").c_str(), nullptr);
  char saved[1024];
  const DWORD length = GetEnvironmentVariableA("TEMP", saved, sizeof saved);
  m_hadTemp = length > 0 && length < sizeof saved;
  if (m_hadTemp) m_savedTemp = saved;
  SetEnvironmentVariableA("TEMP", (m_root + "tmp").c_str());
}

CEngineScratch::~CEngineScratch() {
  SetEnvironmentVariableA("TEMP", m_hadTemp ? m_savedTemp.c_str() : nullptr);
  // Read-only files left by a test would keep the folder from going away.
  for (const char* sub : {"src\\", "dst\\"}) {
    WIN32_FIND_DATAA found;
    const std::string pattern = m_root + sub + "*";
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do SetFileAttributesA((m_root + sub + found.cFileName).c_str(), FILE_ATTRIBUTE_NORMAL);
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
}

std::vector<std::string> CEngineScratch::WorkFiles() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((WorkFolder() + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng());
  return out;
}

std::string KeyFixture(const std::string& installation) {
  std::string folder = std::string(KEY_FIXTURE_DIR) + "/" + installation + "/";
  for (char& c : folder)
    if (c == '/') c = '\\';
  return folder;
}

std::string OpensslDigest(const std::string& installation) {
  const Bytes text = ReadAll(KeyFixture(installation) + "company.md5");
  return std::string(text.begin(), text.begin() + std::min<std::size_t>(32, text.size()));
}

