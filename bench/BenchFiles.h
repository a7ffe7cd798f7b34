// What the Windows benchmark programs share: a stopwatch, files of
// pseudo-random bytes (xorshift: nothing compresses them, and they cost no
// entropy) and a byte-for-byte comparison.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

inline double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes `bytes` pseudo-random bytes; `seed` goes on from where it stood, so
// that files made one after another differ.
inline bool WriteRandomFile(const std::string& path, unsigned long long bytes, unsigned long long& seed) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::vector<unsigned long long> block((1 << 20) / 8);
  bool ok = true;
  while (bytes > 0 && ok) {
    for (auto& word : block) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      word = seed;
    }
    const size_t n = static_cast<size_t>(std::min<unsigned long long>(bytes, 1 << 20));
    ok = std::fwrite(block.data(), 1, n, f) == n;
    bytes -= n;
  }
  return std::fclose(f) == 0 && ok;
}

inline bool SameFiles(const std::string& a, const std::string& b) {
  FILE* fa = std::fopen(a.c_str(), "rb");
  FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa && fb;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (same) {
    const size_t na = std::fread(ba.data(), 1, ba.size(), fa), nb = std::fread(bb.data(), 1, bb.size(), fb);
    same = na == nb && std::memcmp(ba.data(), bb.data(), na) == 0;
    if (na == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}
