#include "PasswordKey.h"

#include <cstring>

#include "SecureWipe.h"

namespace {

constexpr std::size_t kHexLength = 32;

std::vector<unsigned char> SaltAndPassword(const unsigned char* salt, std::size_t saltLength, const char* password) {
  std::vector<unsigned char> message;
  const std::size_t passwordLength = password ? std::strlen(password) : 0;
  message.reserve(saltLength + passwordLength);
  if (salt) message.insert(message.end(), salt, salt + saltLength);
  if (password) message.insert(message.end(), password, password + passwordLength);
  return message;
}

}  // namespace

bool ComputePasswordCheck(char* output, std::size_t capacity, const unsigned char* salt, std::size_t saltLength,
                          const char* password) {
  std::vector<unsigned char> message = SaltAndPassword(salt, saltLength, password);
  const bool ok = Md5Hex(output, capacity, message.data(), message.size()) == 0;
  Z4UD::SecureWipe(message.data(), message.size());
  if (!ok && output) std::memset(output, 0, capacity + 1);
  return ok;
}

bool DerivePasswordKey(const unsigned char* salt, std::size_t saltLength, const char* password,
                       std::vector<unsigned char>& key) {
  key.clear();
  std::vector<unsigned char> message = SaltAndPassword(salt, saltLength, password);
  char round[kHexLength + 1] = {};
  bool ok = Md5Hex(round, kHexLength, message.data(), message.size()) == 0;
  for (int i = 0; ok && i < 2; ++i) {
    char next[kHexLength + 1] = {};
    ok = Md5Hex(next, kHexLength, round, kHexLength) == 0;
    std::memcpy(round, next, sizeof round);
    Z4UD::SecureWipe(next, sizeof next);
  }
  if (ok) key.assign(round, round + kHexLength);
  Z4UD::SecureWipe(round, sizeof round);
  Z4UD::SecureWipe(message.data(), message.size());
  return ok;
}
