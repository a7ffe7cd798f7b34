// Helpers shared by the cipher suites.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Z4UDException.h"

namespace cipher_test {

using Bytes = std::vector<unsigned char>;

inline Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<unsigned char>(rng());
  return out;
}

inline Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

inline std::string ToHex(const Bytes& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Runs call and checks that it throws Z4UD::Exception with this number and message.
inline void ExpectZ4UDError(const std::function<void()>& call, std::uint32_t number, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "no Z4UD::Exception, expected 0x" << std::hex << number;
  } catch (const Z4UD::Exception& e) {
    EXPECT_EQ(e.getErrorNo(), number) << std::hex << "got 0x" << e.getErrorNo() << " " << e.getErrorMessage();
    EXPECT_EQ(e.getErrorMessage(), message);
    EXPECT_STREQ(e.what(), message.c_str());
  }
}

}  // namespace cipher_test
