// MD5 in hexadecimal and the password-based key material built on it.
#pragma once

#include <cstddef>
#include <vector>

// The MD5 digest of `length` bytes as 32 lowercase hexadecimal characters and a
// terminating zero. `output` holds `capacity` characters plus the terminator;
// a capacity below 32 fails. Returns 0, or -1 when the digest service fails
// (the output is then left as it was).
int Md5Hex(char* output, std::size_t capacity, const void* data, std::size_t length);

// The PasswordCheck a self-decrypting file carries: Md5Hex of the salt followed
// by the password's bytes. False when the digest fails; `output` (capacity + 1
// bytes) is then all zero, so that no stored check can match it.
bool ComputePasswordCheck(char* output, std::size_t capacity, const unsigned char* salt, std::size_t saltLength,
                          const char* password);

// The 32-byte password key: Md5Hex three times, starting from the salt and the
// password's bytes, each round digesting the previous 32 characters; the key is
// the last round's characters. False, with `key` empty, when any round fails.
bool DerivePasswordKey(const unsigned char* salt, std::size_t saltLength, const char* password,
                       std::vector<unsigned char>& key);
