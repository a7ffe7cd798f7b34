// Z4Uzezov's in-place calls against its vector calls: the same bytes, however
// the stream is split and whichever kind of call carries each part. Built
// twice, like the main suite: against Unsealer's static copy and against z4ud.
#include "Z4Uzezov.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "CipherTestSupport.h"

#ifndef CIPHER_SUITE
#define CIPHER_SUITE Z4Uzezov
#endif

namespace {

using namespace cipher_test;
using Z4UD::Z4Uzezov;

Bytes ThroughVectors(const Bytes& key, const Bytes& data, bool encrypt) {
  Z4Uzezov cipher(static_cast<unsigned int>(key.size() * 8), key);
  cipher.createKeyStream();
  Bytes out;
  if (encrypt)
    cipher.encryptStream(out, data);
  else
    cipher.decryptStream(out, data);
  return out;
}

// One stream over `data` in the given parts; odd-numbered parts go through
// the vector calls when `mixed`, all others in place.
Bytes InPlace(const Bytes& key, Bytes data, const std::vector<std::size_t>& parts, bool encrypt, bool mixed) {
  Z4Uzezov cipher(static_cast<unsigned int>(key.size() * 8), key);
  cipher.createKeyStream();
  std::size_t at = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    unsigned char* part = data.data() + at;
    if (mixed && i % 2 == 1) {
      const Bytes in(part, part + parts[i]);
      Bytes out;
      if (encrypt)
        cipher.encryptStream(out, in);
      else
        cipher.decryptStream(out, in);
      std::copy(out.begin(), out.end(), part);
    } else if (encrypt) {
      cipher.encryptInPlace(part, parts[i]);
    } else {
      cipher.decryptInPlace(part, parts[i]);
    }
    at += parts[i];
  }
  EXPECT_EQ(at, data.size());
  return data;
}

TEST(CIPHER_SUITE, InPlaceCallsGiveTheVectorCallsBytes) {
  std::mt19937 rng(5);
  for (const std::size_t keyLength : {1u, 16u, 32u}) {
    const Bytes key = RandomBytes(keyLength, 60 + static_cast<std::uint32_t>(keyLength));
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{37},
                                std::size_t{65'539}}) {
      const Bytes plain = RandomBytes(n, static_cast<std::uint32_t>(n) + 1);
      const Bytes sealed = ThroughVectors(key, plain, true);
      ASSERT_EQ(ThroughVectors(key, sealed, false), plain);
      std::vector<std::vector<std::size_t>> splits = {{n}};
      for (int round = 0; round < 6; ++round) {
        std::vector<std::size_t> parts;
        for (std::size_t left = n; left != 0;) {
          const std::size_t part = std::min<std::size_t>(left, rng() % (round % 2 ? 7 : 5000));
          parts.push_back(part);
          left -= part;
        }
        splits.push_back(parts);
      }
      for (const auto& parts : splits) {
        for (const bool mixed : {false, true}) {
          SCOPED_TRACE(testing::Message() << "key " << keyLength << ", " << n << " bytes in " << parts.size()
                                          << (mixed ? " mixed" : " in-place") << " calls");
          EXPECT_EQ(InPlace(key, plain, parts, true, mixed), sealed);
          EXPECT_EQ(InPlace(key, sealed, parts, false, mixed), plain);
        }
      }
    }
  }
}

TEST(CIPHER_SUITE, InPlaceCallsNeedAKeyStreamAndLeaveTheDataOtherwise) {
  Bytes data = RandomBytes(10, 1);
  const Bytes original = data;
  Z4Uzezov noKey;
  ExpectZ4UDError([&] { noKey.encryptInPlace(data.data(), data.size()); }, 0x90000007,
                  "Key Stream has not been set.");
  Z4Uzezov keyed(128, RandomBytes(16, 2));
  ExpectZ4UDError([&] { keyed.decryptInPlace(data.data(), data.size()); }, 0x90000007,
                  "Key Stream has not been set.");
  keyed.createKeyStream();
  keyed.releaseKeyStream();
  ExpectZ4UDError([&] { keyed.encryptInPlace(data.data(), data.size()); }, 0x90000007,
                  "Key Stream has not been set.");
  EXPECT_EQ(data, original);

  // An empty call neither touches memory nor moves the stream.
  keyed.createKeyStream();
  keyed.encryptInPlace(nullptr, 0);
  keyed.encryptInPlace(data.data(), data.size());
  Z4Uzezov reference(128, RandomBytes(16, 2));
  reference.createKeyStream();
  Bytes expected;
  reference.encryptStream(expected, original);
  EXPECT_EQ(data, expected);
}

}  // namespace
