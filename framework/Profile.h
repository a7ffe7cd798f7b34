// The per-application settings store: binary values in sections below one key
// of HKEY_CURRENT_USER (each section a subkey). The program names its key.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CProfile {
 public:
  // `key`: the application's key below HKEY_CURRENT_USER, such as "Software\\Company\\Program".
  explicit CProfile(std::string key) : m_key(std::move(key)) {}

  // Stores `bytes` as entry `entry` of `section`; false when the store refuses.
  bool WriteBinary(const char* section, const char* entry, const std::vector<BYTE>& bytes) const;
  // The bytes of the entry; empty when it is missing or unreadable.
  std::vector<BYTE> ReadBinary(const char* section, const char* entry) const;

 private:
  std::string SectionKey(const char* section) const { return m_key + "\\" + section; }

  std::string m_key;
};
