// Z4Uzezov: key schedule, word transform, byte granularity, failures and
// lifecycle. Built twice: against Unsealer's static copy and against z4ud.
#include "Z4Uzezov.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "CipherTestSupport.h"

// The suite is named after the build under test, so both runs can be told apart.
#ifndef CIPHER_SUITE
#define CIPHER_SUITE Z4Uzezov
#endif

namespace {

using namespace cipher_test;
using Z4UD::KeyStreamState;
using Z4UD::Z4Uzezov;

unsigned int Bits(const Bytes& key) { return static_cast<unsigned int>(key.size() * 8); }

// Encrypts or decrypts data with a fresh stream of key, one call per part.
Bytes RunStream(const Bytes& key, const Bytes& data, const std::vector<std::size_t>& parts, bool encrypt) {
  Z4Uzezov cipher(Bits(key), key);
  cipher.createKeyStream();
  Bytes result;
  std::size_t at = 0;
  for (std::size_t part : parts) {
    Bytes in(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + part));
    Bytes out;
    if (encrypt)
      cipher.encryptStream(out, in);
    else
      cipher.decryptStream(out, in);
    EXPECT_EQ(out.size(), in.size());
    result.insert(result.end(), out.begin(), out.end());
    at += part;
  }
  EXPECT_EQ(at, data.size());
  return result;
}

Bytes Encrypt(const Bytes& key, const Bytes& data) { return RunStream(key, data, {data.size()}, true); }
Bytes Decrypt(const Bytes& key, const Bytes& data) { return RunStream(key, data, {data.size()}, false); }

// The word transform transcribed literally, one whole-stream pass over copies
// of the tables: the oracle for the optimised word and byte paths.
Bytes ReferenceTransform(const Bytes& key, const Bytes& in, bool encrypt) {
  const KeyStreamState state(key.data(), key.size());
  std::vector<std::uint32_t> A(state.tableA(), state.tableA() + state.tableWordsA());
  std::vector<std::uint32_t> B(state.tableB(), state.tableB() + state.tableWordsB());
  const std::size_t NA = state.ringWordsA();
  std::size_t pa = 0, pb = 0;
  Bytes out(in.size());
  std::size_t i = 0;
  for (; i + 4 <= in.size(); i += 4) {
    std::uint32_t x = 0;
    for (int j = 0; j < 4; ++j) x |= static_cast<std::uint32_t>(in[i + j]) << (8 * j);
    const std::uint32_t y = x ^ A.at(pa) ^ B.at(pb);
    const std::uint32_t c = encrypt ? y : x;
    const std::uint32_t w = encrypt ? x : y;
    for (int j = 0; j < 4; ++j) out[i + j] = static_cast<unsigned char>(y >> (8 * j));
    pa = pa + 1 == NA ? 0 : pa + 1;
    pb = pb + 1 == 128 ? 0 : pb + 1;
    const std::uint32_t t = (c >> 8) ^ w;
    B.at(pb) = A.at(pa + ((t >> 16) & 0xFF)) ^ B.at(pb + (t & 0xFF)) ^ c;
  }
  for (int j = 0; i < in.size(); ++i, ++j)
    out[i] = static_cast<unsigned char>(in[i] ^ ((A.at(pa) ^ B.at(pb)) >> (8 * j)));
  return out;
}

// ---------------------------------------------------------------------------

TEST(CIPHER_SUITE, ExpandBytesMatchesHandComputedVectors) {
  struct Case {
    Bytes in;
    std::string expectedHex;
  };
  const Case cases[] = {
      {Bytes{'a', 'b', 'c'}, "c8a7fa"},
      {Bytes(8, 0), "261d1e67ebbecc39"},
  };
  for (const Case& c : cases) {
    Bytes out(c.in.size(), 0xEE);
    Z4UD::ExpandBytes(c.in.data(), c.in.size(), out.data());
    EXPECT_EQ(ToHex(out), c.expectedHex) << "input " << ToHex(c.in);
  }
}

TEST(CIPHER_SUITE, KeyScheduleTableSizesAndContentsFollowTheKeyLength) {
  struct Case {
    std::size_t keyLength;
    std::size_t ringA;
  };
  for (const Case c : {Case{1, 129}, Case{16, 132}, Case{32, 136}, Case{5, 130}}) {
    SCOPED_TRACE(c.keyLength);
    const Bytes key = RandomBytes(c.keyLength, 7);
    const KeyStreamState state(key.data(), key.size());
    EXPECT_EQ(state.ringWordsA(), c.ringA);
    EXPECT_EQ(state.tableWordsA(), c.ringA + 256);
    EXPECT_EQ(state.tableWordsB(), 384u);

    // TableA expands the length-prefixed key; TableB expands TableA's first 1536 bytes.
    const std::size_t s = 4 * ((c.keyLength + 3) / 4) + 1536;
    ASSERT_EQ(s, 4 * state.tableWordsA());
    Bytes work(s, 0), a(s), b(1536);
    work[0] = static_cast<unsigned char>(c.keyLength);
    std::memcpy(work.data() + 4, key.data(), key.size());
    Z4UD::ExpandBytes(work.data(), s, a.data());
    Z4UD::ExpandBytes(a.data(), 1536, b.data());
    for (std::size_t k = 0; k < state.tableWordsA(); ++k)
      ASSERT_EQ(state.tableA()[k], a[4 * k] | a[4 * k + 1] << 8 | a[4 * k + 2] << 16 | std::uint32_t{a[4 * k + 3]} << 24) << k;
    for (std::size_t k = 0; k < 384; ++k)
      ASSERT_EQ(state.tableB()[k], b[4 * k] | b[4 * k + 1] << 8 | b[4 * k + 2] << 16 | std::uint32_t{b[4 * k + 3]} << 24) << k;
  }
}

TEST(CIPHER_SUITE, StreamMatchesTheLiteralTransform) {
  for (std::size_t keyLength : {1u, 16u, 32u}) {
    const Bytes key = RandomBytes(keyLength, 11);
    for (std::size_t n : {0u, 1u, 3u, 4u, 5u, 8u, 63u, 64u, 70u, 4096u, 100001u}) {
      SCOPED_TRACE(testing::Message() << "key " << keyLength << " length " << n);
      const Bytes data = RandomBytes(n, static_cast<std::uint32_t>(n));
      EXPECT_EQ(Encrypt(key, data), ReferenceTransform(key, data, true));
      EXPECT_EQ(Decrypt(key, data), ReferenceTransform(key, data, false));
    }
  }
}

TEST(CIPHER_SUITE, KeyArgumentsAreValidated) {
  struct Case {
    const char* what;
    unsigned int bits;
    std::size_t keySize;
    std::uint32_t error;  // 0: accepted
    const char* message;
  };
  const Case cases[] = {
      {"zero bits", 0, 32, 0x90000001, "Key bits are invalid."},
      {"negative bits", static_cast<unsigned int>(-8), 32, 0x90000001, "Key bits are invalid."},
      {"INT_MIN bits", 0x80000000u, 32, 0x90000001, "Key bits are invalid."},
      {"12 bits", 12, 32, 0x90000001, "Key bits are invalid."},
      {"264 bits from 32 bytes", 264, 32, 0x90000000, "Key data is invalid."},
      {"largest multiple of 8 from 32 bytes", 0x7FFFFFF8u, 32, 0x90000000, "Key data is invalid."},
      {"8 bits from empty", 8, 0, 0x90000000, "Key data is invalid."},
      {"8 bits", 8, 1, 0, ""},
      {"256 bits from 40 bytes", 256, 40, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes key = RandomBytes(c.keySize, 3);
    if (c.error == 0) {
      Z4Uzezov cipher;
      EXPECT_NO_THROW(cipher.setKey(c.bits, key));
      EXPECT_NO_THROW(Z4Uzezov(c.bits, key));
    } else {
      Z4Uzezov cipher;
      ExpectZ4UDError([&] { cipher.setKey(c.bits, key); }, c.error, c.message);
      ExpectZ4UDError([&] { Z4Uzezov keyed(c.bits, key); }, c.error, c.message);
      // Still without a key.
      ExpectZ4UDError([&] { cipher.createKeyStream(); }, 0x90000003, "Symmetric key has not been set.");
    }
  }
  for (unsigned int bits : {0u, static_cast<unsigned int>(-8), 12u}) {
    Z4Uzezov cipher;
    ExpectZ4UDError([&] { cipher.generateKey(bits); }, 0x90000001, "Key bits are invalid.");
  }
}

TEST(CIPHER_SUITE, OnlyTheFirstBitsOverEightKeyBytesCount) {
  const Bytes longKey = RandomBytes(40, 5);
  const Bytes shortKey(longKey.begin(), longKey.begin() + 32);
  const Bytes data = RandomBytes(200, 9);
  Z4Uzezov fromLong(256, longKey);
  fromLong.createKeyStream();
  Bytes out;
  fromLong.encryptStream(out, data);
  EXPECT_EQ(out, Encrypt(shortKey, data));
}

TEST(CIPHER_SUITE, FailedSetKeyKeepsThePreviousKey) {
  const Bytes key = RandomBytes(16, 1);
  const Bytes data = RandomBytes(100, 2);
  Z4Uzezov cipher(128, key);
  EXPECT_THROW(cipher.setKey(264, RandomBytes(32, 3)), Z4UD::Exception);
  EXPECT_THROW(cipher.setKey(12, RandomBytes(32, 3)), Z4UD::Exception);
  cipher.createKeyStream();
  Bytes out;
  cipher.encryptStream(out, data);
  EXPECT_EQ(out, Encrypt(key, data));
}

TEST(CIPHER_SUITE, StreamOperationsNeedAKeyStream) {
  const Bytes in = RandomBytes(10, 1);
  Bytes out;
  Z4Uzezov noKey;
  ExpectZ4UDError([&] { noKey.createKeyStream(); }, 0x90000003, "Symmetric key has not been set.");
  ExpectZ4UDError([&] { noKey.encryptStream(out, in); }, 0x90000007, "Key Stream has not been set.");
  EXPECT_NO_THROW(noKey.releaseKeyStream());

  Z4Uzezov keyed(128, RandomBytes(16, 2));
  ExpectZ4UDError([&] { keyed.encryptStream(out, in); }, 0x90000007, "Key Stream has not been set.");
  ExpectZ4UDError([&] { keyed.decryptStream(out, in); }, 0x90000007, "Key Stream has not been set.");
  keyed.createKeyStream();
  keyed.encryptStream(out, in);
  keyed.releaseKeyStream();
  ExpectZ4UDError([&] { keyed.encryptStream(out, in); }, 0x90000007, "Key Stream has not been set.");
  ExpectZ4UDError([&] { keyed.decryptStream(out, in); }, 0x90000007, "Key Stream has not been set.");
  EXPECT_NO_THROW(keyed.releaseKeyStream());
}

TEST(CIPHER_SUITE, AnySplitEqualsOneCall) {
  const Bytes key = RandomBytes(16, 21);
  // The hand case, every two-way split of a short stream, and random splits of a long one.
  std::vector<std::pair<Bytes, std::vector<std::size_t>>> cases;
  cases.push_back({RandomBytes(10, 1), {3, 5, 2}});
  const Bytes shortData = RandomBytes(37, 2);
  for (std::size_t cut = 0; cut <= shortData.size(); ++cut) cases.push_back({shortData, {cut, shortData.size() - cut}});
  const Bytes longData = RandomBytes(50000, 3);
  std::mt19937 rng(4);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::size_t> parts;
    std::size_t left = longData.size();
    while (left) {
      std::size_t part = std::min<std::size_t>(left, rng() % (round % 2 ? 9 : 3000));
      parts.push_back(part);
      left -= part;
    }
    cases.push_back({longData, parts});
  }
  for (const auto& [data, parts] : cases) {
    SCOPED_TRACE(testing::Message() << data.size() << " bytes in " << parts.size() << " calls");
    const Bytes cipherText = Encrypt(key, data);
    EXPECT_EQ(RunStream(key, data, parts, true), cipherText);
    EXPECT_EQ(RunStream(key, cipherText, parts, false), data);
  }
}

TEST(CIPHER_SUITE, RoundTripsRestoreThePlaintext) {
  for (std::size_t keyLength : {1u, 7u, 16u, 32u}) {
    const Bytes key = RandomBytes(keyLength, 40);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 70; ++n) lengths.push_back(n);
    if (keyLength == 16) lengths.push_back(3 * 1024 * 1024 + 3);
    for (std::size_t n : lengths) {
      SCOPED_TRACE(testing::Message() << "key " << keyLength << " length " << n);
      const Bytes data = RandomBytes(n, static_cast<std::uint32_t>(n + keyLength));
      const Bytes cipherText = Encrypt(key, data);
      if (n >= 16) {
        EXPECT_NE(cipherText, data);
      }
      EXPECT_EQ(Decrypt(key, cipherText), data);
    }
  }
}

TEST(CIPHER_SUITE, DifferentKeysGiveDifferentStreams) {
  const Bytes data(64, 0);
  const Bytes key = RandomBytes(16, 1);
  Bytes other = key;
  other[15] ^= 1;
  EXPECT_NE(Encrypt(key, data), Encrypt(other, data));
  EXPECT_NE(Encrypt(key, data), Encrypt(Bytes(key.begin(), key.begin() + 15), data));
}

TEST(CIPHER_SUITE, FlippedCiphertextBitFlipsThatBitAndDisturbsLaterWords) {
  const Bytes key = RandomBytes(16, 50);
  const Bytes data = RandomBytes(64, 51);
  const Bytes cipherText = Encrypt(key, data);
  for (std::size_t bit : {0u, 7u, 9u, 31u, 32u * 4 + 17, 8u * 40 + 30, 8u * 59 + 1}) {
    SCOPED_TRACE(bit);
    Bytes damaged = cipherText;
    damaged[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    const Bytes plain = Decrypt(key, damaged);
    const std::size_t word = bit / 32;
    Bytes expectedWord(data.begin() + 4 * word, data.begin() + 4 * word + 4);
    expectedWord[(bit / 8) % 4] ^= static_cast<unsigned char>(1u << (bit % 8));
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 4 * word, plain.begin())) << "earlier words changed";
    EXPECT_TRUE(std::equal(expectedWord.begin(), expectedWord.end(), plain.begin() + 4 * word)) << "flipped word";
    EXPECT_FALSE(std::equal(data.begin() + 4 * word + 4, data.begin() + 4 * word + 8, plain.begin() + 4 * word + 4))
        << "the next word did not change";
  }
}

TEST(CIPHER_SUITE, CreateKeyStreamRestartsAtByteZero) {
  const Bytes key = RandomBytes(16, 60);
  const Bytes data = RandomBytes(103, 61);
  Z4Uzezov cipher(128, key);
  cipher.createKeyStream();
  Bytes first, second, ignored;
  cipher.encryptStream(ignored, RandomBytes(13, 62));  // leave it mid-word
  cipher.createKeyStream();
  cipher.encryptStream(first, data);
  cipher.createKeyStream();
  cipher.encryptStream(second, data);
  EXPECT_EQ(first, Encrypt(key, data));
  EXPECT_EQ(second, first);
}

TEST(CIPHER_SUITE, NewKeyTakesEffectOnlyWithTheNextStream) {
  const Bytes oldKey = RandomBytes(16, 70), newKey = RandomBytes(16, 71);
  const Bytes data = RandomBytes(40, 72);
  Z4Uzezov cipher(128, oldKey);
  cipher.createKeyStream();
  Bytes part1, part2, restarted;
  cipher.encryptStream(part1, Bytes(data.begin(), data.begin() + 10));
  cipher.setKey(128, newKey);
  cipher.encryptStream(part2, Bytes(data.begin() + 10, data.end()));
  part1.insert(part1.end(), part2.begin(), part2.end());
  EXPECT_EQ(part1, Encrypt(oldKey, data));
  cipher.createKeyStream();
  cipher.encryptStream(restarted, data);
  EXPECT_EQ(restarted, Encrypt(newKey, data));
}

TEST(CIPHER_SUITE, EmptyInputLeavesThePositionAndEmptiesOut) {
  const Bytes key = RandomBytes(16, 80);
  const Bytes data = RandomBytes(21, 81);
  Z4Uzezov cipher(128, key);
  cipher.createKeyStream();
  Bytes out = RandomBytes(5, 82), a, b;
  cipher.encryptStream(a, Bytes(data.begin(), data.begin() + 6));
  cipher.encryptStream(out, Bytes());
  EXPECT_TRUE(out.empty());
  Bytes stale = RandomBytes(100, 83);  // a longer out vector is cut to the input's size
  cipher.encryptStream(stale, Bytes(data.begin() + 6, data.end()));
  a.insert(a.end(), stale.begin(), stale.end());
  EXPECT_EQ(a, Encrypt(key, data));
}

TEST(CIPHER_SUITE, CopiesTakeTheirOwnStreamAtTheSamePosition) {
  const Bytes key = RandomBytes(16, 90);
  const Bytes data = RandomBytes(80, 91);
  const Bytes expected = Encrypt(key, data);
  const Bytes head(data.begin(), data.begin() + 30), tail(data.begin() + 30, data.end());
  const Bytes expectedTail(expected.begin() + 30, expected.end());

  Z4Uzezov original(128, key);
  original.createKeyStream();
  Bytes out;
  original.encryptStream(out, head);  // mid-word

  Z4Uzezov copied(original);
  Z4Uzezov assigned;
  assigned = original;
  for (Z4Uzezov* c : {&copied, &assigned}) {
    c->encryptStream(out, tail);
    EXPECT_EQ(out, expectedTail);
  }
  copied.releaseKeyStream();
  original.encryptStream(out, tail);  // unaffected by the copies
  EXPECT_EQ(out, expectedTail);

  // Without a stream the copy has none, but has the key.
  Z4Uzezov keyOnly(128, key);
  Z4Uzezov keyOnlyCopy(keyOnly);
  EXPECT_THROW(keyOnlyCopy.encryptStream(out, data), Z4UD::Exception);
  keyOnlyCopy.createKeyStream();
  keyOnlyCopy.encryptStream(out, data);
  EXPECT_EQ(out, expected);

  // Assigning over a live stream replaces it.
  original = keyOnly;
  EXPECT_THROW(original.encryptStream(out, data), Z4UD::Exception);
}

TEST(CIPHER_SUITE, GeneratedKeysAreFreshAndUsable) {
  const Bytes zeros(64, 0);
  Bytes streams[2];
  for (Bytes& stream : streams) {
    Z4Uzezov cipher;
    cipher.generateKey(128);
    cipher.createKeyStream();
    cipher.encryptStream(stream, zeros);
    Z4Uzezov sameKey(cipher);
    sameKey.createKeyStream();
    Bytes plain;
    sameKey.decryptStream(plain, stream);
    EXPECT_EQ(plain, zeros);
  }
  EXPECT_NE(streams[0], streams[1]);

  // generateKey replaces a key that was set before.
  const Bytes key = RandomBytes(32, 1);
  Z4Uzezov cipher(256, key);
  cipher.generateKey(256);
  cipher.createKeyStream();
  Bytes out;
  cipher.encryptStream(out, zeros);
  EXPECT_NE(out, Encrypt(key, zeros));
}

}  // namespace
