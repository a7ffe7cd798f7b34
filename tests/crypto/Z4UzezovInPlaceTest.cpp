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

namespace {

// Two streams at once against each alone, from any position in the stream
// (mid-word included), with parts of any lengths and keys of different ring
// sizes.
TEST(CIPHER_SUITE, TwoStreamsAtOnceGiveEachStreamsOwnBytes) {
  std::mt19937 rng(9);
  const Bytes key1 = RandomBytes(16, 71), key2 = RandomBytes(32, 72), key3 = RandomBytes(1, 73);
  const struct {
    const Bytes* firstKey;
    const Bytes* secondKey;
  } keyPairs[] = {{&key1, &key1}, {&key1, &key2}, {&key3, &key1}};
  const std::size_t sizes[] = {0, 1, 3, 4, 5, 64, 1001, 40'000};
  for (const auto& keys : keyPairs) {
    for (const std::size_t lead1 : {std::size_t{0}, std::size_t{1}, std::size_t{6}}) {
      for (const std::size_t lead2 : {std::size_t{0}, std::size_t{3}}) {
        for (int round = 0; round < 12; ++round) {
          const std::size_t n1 = sizes[rng() % std::size(sizes)], n2 = sizes[rng() % std::size(sizes)];
          SCOPED_TRACE(testing::Message() << "keys " << keys.firstKey->size() << "/" << keys.secondKey->size()
                                          << ", leads " << lead1 << "/" << lead2 << ", sizes " << n1 << "/" << n2);
          const Bytes data1 = RandomBytes(lead1 + n1, 100 + round), data2 = RandomBytes(lead2 + n2, 200 + round);
          for (const bool encrypt : {true, false}) {
            const Bytes expected1 = InPlace(*keys.firstKey, data1, {lead1, n1}, encrypt, false);
            const Bytes expected2 = InPlace(*keys.secondKey, data2, {lead2, n2}, encrypt, false);
            Z4Uzezov first(static_cast<unsigned int>(keys.firstKey->size() * 8), *keys.firstKey);
            Z4Uzezov second(static_cast<unsigned int>(keys.secondKey->size() * 8), *keys.secondKey);
            first.createKeyStream();
            second.createKeyStream();
            Bytes got1 = data1, got2 = data2;
            if (encrypt) {
              first.encryptInPlace(got1.data(), lead1);
              second.encryptInPlace(got2.data(), lead2);
              first.encryptTwoInPlace(got1.data() + lead1, n1, second, got2.data() + lead2, n2);
            } else {
              first.decryptInPlace(got1.data(), lead1);
              second.decryptInPlace(got2.data(), lead2);
              first.decryptTwoInPlace(got1.data() + lead1, n1, second, got2.data() + lead2, n2);
            }
            EXPECT_EQ(got1, expected1) << (encrypt ? "encrypt" : "decrypt");
            EXPECT_EQ(got2, expected2) << (encrypt ? "encrypt" : "decrypt");

            // Both streams carry on where they would have alone.
            Bytes more1 = RandomBytes(7, 300), more2 = more1;
            Z4Uzezov alone(static_cast<unsigned int>(keys.firstKey->size() * 8), *keys.firstKey);
            alone.createKeyStream();
            Bytes skip = data1;
            if (encrypt) {
              alone.encryptInPlace(skip.data(), skip.size());
              alone.encryptInPlace(more2.data(), more2.size());
              first.encryptInPlace(more1.data(), more1.size());
            } else {
              alone.decryptInPlace(skip.data(), skip.size());
              alone.decryptInPlace(more2.data(), more2.size());
              first.decryptInPlace(more1.data(), more1.size());
            }
            EXPECT_EQ(more1, more2);
          }
        }
      }
    }
  }
}

TEST(CIPHER_SUITE, TwoStreamsAtOnceOnOneObjectRunItsPartsInOrder) {
  const Bytes key = RandomBytes(16, 81);
  const Bytes data = RandomBytes(1003, 82);
  const Bytes expected = InPlace(key, data, {data.size()}, true, false);
  Z4Uzezov cipher(128, key);
  cipher.createKeyStream();
  Bytes got = data;
  cipher.encryptTwoInPlace(got.data(), 501, cipher, got.data() + 501, data.size() - 501);
  EXPECT_EQ(got, expected);
}

TEST(CIPHER_SUITE, TwoStreamsAtOnceNeedBothStreamsAndMoveNeitherWithoutThem) {
  const Bytes key = RandomBytes(16, 91);
  Bytes data1 = RandomBytes(40, 92), data2 = RandomBytes(40, 93);
  const Bytes original1 = data1, original2 = data2;
  Z4Uzezov live(128, key), idle(128, key);
  live.createKeyStream();
  ExpectZ4UDError([&] { live.encryptTwoInPlace(data1.data(), data1.size(), idle, data2.data(), data2.size()); },
                  0x90000007, "Key Stream has not been set.");
  ExpectZ4UDError([&] { idle.decryptTwoInPlace(data2.data(), data2.size(), live, data1.data(), data1.size()); },
                  0x90000007, "Key Stream has not been set.");
  EXPECT_EQ(data1, original1);
  EXPECT_EQ(data2, original2);
  // The live stream has not moved.
  live.encryptInPlace(data1.data(), data1.size());
  EXPECT_EQ(data1, InPlace(key, original1, {original1.size()}, true, false));
}

}  // namespace
