// The ANSI X9.31 generator: known answers for its deterministic core, and the
// behaviour the salt road relies on.
#include "X931RNG.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "CipherTestSupport.h"

namespace {

using namespace cipher_test;
using Z4UD::X931RNG;

struct Vector {
  std::map<std::string, Bytes> fields;  // key, dt, v, r
};

std::vector<Vector> ReadVectors() {
  std::ifstream in(X931_VECTORS);
  EXPECT_TRUE(in.good()) << "cannot open " << X931_VECTORS;
  std::vector<Vector> vectors;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Vector v;
    std::string word;
    while (words >> word) {
      const std::size_t eq = word.find('=');
      if (eq != std::string::npos) v.fields[word.substr(0, eq)] = FromHex(word.substr(eq + 1));
    }
    vectors.push_back(v);
  }
  return vectors;
}

TEST(X931RNG, CoreMatchesKnownAnswers) {
  const std::vector<Vector> vectors = ReadVectors();
  ASSERT_FALSE(vectors.empty());
  for (const Vector& v : vectors) {
    for (const char* name : {"key", "dt", "v", "r"}) ASSERT_EQ(v.fields.at(name).size(), 16u) << name;
    X931RNG::Core core(v.fields.at("key").data(), v.fields.at("v").data());
    Bytes r(16);
    core.generateBlock(v.fields.at("dt").data(), r.data());
    EXPECT_EQ(ToHex(r), ToHex(v.fields.at("r")));
  }
}

TEST(X931RNG, CoreCarriesItsSeedForward) {
  // Two cores fed the same DT from the same key and seed stay in step; a
  // different seed gives a different block.
  const Bytes key = RandomBytes(16, 1), seed = RandomBytes(16, 2), dt = RandomBytes(16, 3);
  Bytes otherSeed = seed;
  otherSeed[0] ^= 1;
  X931RNG::Core a(key.data(), seed.data()), b(key.data(), seed.data()), c(key.data(), otherSeed.data());
  Bytes ra(16), rb(16), rc(16);
  for (int round = 0; round < 3; ++round) {
    const Bytes previous(ra.begin(), ra.end());
    a.generateBlock(dt.data(), ra.data());
    b.generateBlock(dt.data(), rb.data());
    c.generateBlock(dt.data(), rc.data());
    EXPECT_EQ(ra, rb);
    EXPECT_NE(ra, rc);
    EXPECT_NE(ra, previous);  // same DT, yet V moved on
  }
}

TEST(X931RNG, GeneratesExactlyTheRequestedBytes) {
  X931RNG rng;
  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 1000u}) {
    Bytes out = RandomBytes(5, 9);
    rng.generateRandom(out, n);
    EXPECT_EQ(out.size(), n);
  }
}

TEST(X931RNG, OutputsDoNotRepeat) {
  X931RNG first, second;
  Bytes a, b, c;
  first.generateRandom(a, 64);
  first.generateRandom(b, 64);
  second.generateRandom(c, 64);
  EXPECT_NE(a, b);
  EXPECT_NE(a, c);
  // No 16-byte block repeats within a longer output.
  Bytes many;
  first.generateRandom(many, 16 * 256);
  std::set<Bytes> blocks;
  for (std::size_t at = 0; at < many.size(); at += 16) blocks.insert(Bytes(many.begin() + at, many.begin() + at + 16));
  EXPECT_EQ(blocks.size(), 256u);
}

}  // namespace
