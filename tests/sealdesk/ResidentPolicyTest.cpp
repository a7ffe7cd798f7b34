#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "FakeDriveProbe.h"
#include "ResidentPolicy.h"

namespace {

using Record = std::array<unsigned char, 92>;

// Offsets written out here as the resident manager lays them out, so that a
// shifted field in the reader shows.
void PutU32(Record& record, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

constexpr std::uint32_t Bit(char letter) { return std::uint32_t{1} << (letter - 'A'); }

// C: system, D: CD-ROM, E: fixed, F: USB stick, G: network, A: floppy; the
// other letters have no drive.
CFakeDriveProbe Machine() {
  CFakeDriveProbe probe;
  probe.drives['A'] = {kDriveRemovable, 3, std::nullopt};
  probe.drives['C'] = {kDriveFixed, std::nullopt, 11};
  probe.drives['D'] = {kDriveCdrom, std::nullopt, std::nullopt};
  probe.drives['E'] = {kDriveFixed, std::nullopt, 11};
  probe.drives['F'] = {kDriveRemovable, kRemovableMedia, kBusTypeUsb};
  probe.drives['G'] = {kDriveRemote, std::nullopt, std::nullopt};
  return probe;
}

constexpr std::uint32_t kAllLetters = (std::uint32_t{1} << 26) - 1;
constexpr std::uint32_t kNoDrive = kAllLetters & ~(Bit('A') | Bit('C') | Bit('D') | Bit('E') | Bit('F') | Bit('G'));

TEST(ResidentPolicyDecode, InvalidRecordGivesNothing) {
  Record record;
  record.fill(1);        // every flag, letter and mask set ...
  PutU32(record, 0, 0);  // ... but PolicyValid is 0
  ResidentPolicyGrants policy;
  policy.plainSideDrives = 5;
  policy.selfDecryptAllowed = true;
  EXPECT_FALSE(DecodeResidentPolicy(record.data(), Machine(), policy));
  EXPECT_EQ(policy.plainSideDrives, 0u);
  EXPECT_EQ(policy.sealedSideDrives, 0u);
  EXPECT_FALSE(policy.plainSideNetwork || policy.sealedSideNetwork || policy.selfDecryptAllowed ||
               policy.plaintextCopyAllowed);
}

TEST(ResidentPolicyDecode, LettersOfferOnlyTheValueOne) {
  Record record{};
  PutU32(record, 0, 1);
  record[16 + ('E' - 'A')] = 1;
  record[16 + ('F' - 'A')] = 2;
  record[16 + ('Z' - 'A')] = 1;
  record[16 + ('H' - 'A')] = 0xFF;
  record[42] = record[43] = 1;  // reserved bytes after the letters are not letters
  record[56 + ('A' - 'A')] = 1;
  record[56 + ('C' - 'A')] = 1;
  record[56 + ('D' - 'A')] = 0x01;
  record[82] = record[83] = 1;
  PutU32(record, 44, 0x3F);  // masks are ignored while the side goes by letters
  PutU32(record, 84, 0x3F);
  ResidentPolicyGrants policy;
  EXPECT_TRUE(DecodeResidentPolicy(record.data(), Machine(), policy));
  EXPECT_EQ(policy.plainSideDrives, Bit('E') | Bit('Z'));
  EXPECT_EQ(policy.sealedSideDrives, Bit('A') | Bit('C') | Bit('D'));
}

struct KindCase {
  std::uint32_t mask;
  std::uint32_t drives;
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << "mask 0x" << std::hex << c.mask; }

class ResidentPolicyByKind : public testing::TestWithParam<KindCase> {};

TEST_P(ResidentPolicyByKind, ClassifiesEveryLetter) {
  for (const bool sealedSide : {false, true}) {
    Record record{};
    PutU32(record, 0, 1);
    PutU32(record, sealedSide ? 52 : 12, 7);  // any non-zero value chooses by kind
    PutU32(record, sealedSide ? 84 : 44, GetParam().mask);
    std::memset(record.data() + 16, 1, 26);  // ignored on the side chosen by kind,
    std::memset(record.data() + 56, 1, 26);  // every letter on the other side
    ResidentPolicyGrants policy;
    EXPECT_TRUE(DecodeResidentPolicy(record.data(), Machine(), policy));
    EXPECT_EQ(sealedSide ? policy.sealedSideDrives : policy.plainSideDrives, GetParam().drives)
        << "mask " << GetParam().mask << (sealedSide ? " sealed side" : " plain side");
    EXPECT_EQ(sealedSide ? policy.plainSideDrives : policy.sealedSideDrives, kAllLetters);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResidentPolicyByKind,
                         testing::Values(KindCase{0x00, 0}, KindCase{0x01, Bit('C')}, KindCase{0x02, Bit('E')},
                                         KindCase{0x04, Bit('D')}, KindCase{0x08, Bit('A')},
                                         KindCase{0x10, Bit('F') | kNoDrive}, KindCase{0x20, Bit('G')},
                                         KindCase{0x05, Bit('C') | Bit('D')}, KindCase{0x3F, kAllLetters},
                                         KindCase{0xFFFFFFC0, 0}));

struct FlagCase {
  std::size_t offset;
  bool ResidentPolicyGrants::*flag;
};

TEST(ResidentPolicyDecode, EachFlagComesFromItsOwnField) {
  const FlagCase flags[] = {{4, &ResidentPolicyGrants::selfDecryptAllowed},
                            {8, &ResidentPolicyGrants::plaintextCopyAllowed},
                            {48, &ResidentPolicyGrants::plainSideNetwork},
                            {88, &ResidentPolicyGrants::sealedSideNetwork}};
  for (const FlagCase& set : flags) {
    for (const std::uint32_t value : {1u, 2u, 0x80000000u}) {
      Record record{};
      PutU32(record, 0, 0x100);  // any non-zero PolicyValid
      PutU32(record, set.offset, value);
      ResidentPolicyGrants policy;
      EXPECT_TRUE(DecodeResidentPolicy(record.data(), Machine(), policy));
      for (const FlagCase& other : flags) {
        EXPECT_EQ(policy.*other.flag, &other == &set) << "field at " << set.offset << " value " << value;
      }
      EXPECT_EQ(policy.plainSideDrives, 0u);
      EXPECT_EQ(policy.sealedSideDrives, 0u);
    }
  }
}

TEST(ResidentPolicyDecode, NetworkItemWithoutDrives) {
  Record record{};
  PutU32(record, 0, 1);
  PutU32(record, 88, 1);
  ResidentPolicyGrants policy;
  EXPECT_TRUE(DecodeResidentPolicy(record.data(), Machine(), policy));
  EXPECT_TRUE(policy.sealedSideNetwork);
  EXPECT_EQ(policy.sealedSideDrives, 0u);
}

}  // namespace
