#include "FileNameRules.h"

#include <cctype>
#include <cstring>

#include "MultibytePath.h"

namespace {

constexpr const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
constexpr const char* kNumberedDevices[] = {"COM", "LPT"};

std::string AsciiUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The lower-case ranges of code page 932's double-byte letters, each with the
// distance to its capitals: full-width Latin, Greek and Cyrillic (whose
// lower half skips 0x7F, as trail bytes do).
struct FoldRange {
  unsigned first, last;
  int toUpper;
};
constexpr FoldRange kFoldRanges[] = {
    {0x8281, 0x829A, -0x21},  // ａ-ｚ -> Ａ-Ｚ
    {0x83BF, 0x83D6, -0x20},  // α-ω -> Α-Ω
    {0x8470, 0x847E, -0x30},  // а-н -> А-Н
    {0x8480, 0x8491, -0x31},  // о-я -> О-Я
};

}  // namespace

bool IsDeviceName(const std::string& name) {
  // Windows looks at the part before the first dot, without trailing blanks.
  std::string base = name.substr(0, name.find('.'));
  base.erase(base.find_last_not_of(' ') + 1);
  base = AsciiUpper(base);
  for (const char* device : kDevices)
    if (base == device) return true;
  for (const char* prefix : kNumberedDevices)
    if (base.size() == 4 && base.compare(0, 3, prefix) == 0 && base[3] >= '1' && base[3] <= '9') return true;
  return false;
}

bool HasDeviceComponent(const std::string& path) {
  std::size_t start = 0;
  for (std::size_t i = 0;; ++i) {
    const char c = i < path.size() ? path[i] : '\0';
    if (c == '\0' || c == '\\' || c == '/') {
      if (i > start && IsDeviceName(path.substr(start, i - start))) return true;
      if (c == '\0') return false;
      start = i + 1;
    } else if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
      ++i;
    }
  }
}

std::string NameKey(const std::string& name) {
  std::string key = name;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (IsLeadByte(c) && i + 1 < key.size()) {
      const unsigned code = c << 8 | static_cast<unsigned char>(key[i + 1]);
      for (const FoldRange& range : kFoldRanges) {
        if (code < range.first || code > range.last) continue;
        const unsigned upper = static_cast<unsigned>(static_cast<int>(code) + range.toUpper);
        key[i] = static_cast<char>(upper >> 8);
        key[i + 1] = static_cast<char>(upper & 0xFF);
      }
      ++i;
    } else {
      key[i] = static_cast<char>(std::toupper(c));
    }
  }
  return key;
}
