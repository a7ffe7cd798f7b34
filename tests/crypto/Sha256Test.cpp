// The hash and the system readings behind generateKey, in the build at hand
// (CryptoAPI in Unsealer's Windows copy, libgcrypt otherwise).
#include "EntropyRecord.h"

#include <gtest/gtest.h>

#include <string>

#include "CipherTestSupport.h"

namespace {

using namespace cipher_test;

TEST(Sha256, MatchesTheFips180Examples) {
  struct Case {
    std::string message;
    std::string digestHex;
  };
  const Case cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
  };
  for (const Case& c : cases) {
    Bytes digest(32);
    ASSERT_TRUE(Z4UD::Sha256(reinterpret_cast<const unsigned char*>(c.message.data()), c.message.size(), digest.data()));
    EXPECT_EQ(ToHex(digest), c.digestHex) << c.message;
  }
}

TEST(EntropyRecord, GatheringSucceedsAndVaries) {
  Bytes first(Z4UD::kEntropyRecordSize), second(Z4UD::kEntropyRecordSize);
  ASSERT_TRUE(Z4UD::GatherEntropyRecord(first.data()));
  ASSERT_TRUE(Z4UD::GatherEntropyRecord(second.data()));
  // The random fields (bytes 16..23) differ between readings.
  EXPECT_NE(Bytes(first.begin() + 16, first.begin() + 24), Bytes(second.begin() + 16, second.begin() + 24));
}

}  // namespace
