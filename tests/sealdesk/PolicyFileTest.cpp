#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PolicyFile.h"

namespace {

std::uint32_t U32At(const PolicyRecordBytes& record, std::size_t offset) {
  return record[offset] | record[offset + 1] << 8 | record[offset + 2] << 16 |
         static_cast<std::uint32_t>(record[offset + 3]) << 24;
}

PolicyRecordBytes Parse(const std::string& text) {
  PolicyRecordBytes record;
  std::string error;
  EXPECT_TRUE(ParsePolicyFile(text, record, error)) << error;
  EXPECT_EQ(error, "");
  return record;
}

TEST(PolicyFile, EveryFieldLandsAtItsOffset) {
  const PolicyRecordBytes record = Parse(
      "# a complete policy\r\n"
      "PolicyValid = 1\r\n"
      "SelfDecryptAllowed=1\n"
      "  PlaintextCopyAllowed =  1  \n"
      "\n"
      "PlainSideByKind = 1\n"
      "PlainSideLetters = CDz\n"
      "PlainSideKindMask = System | Fixed\n"
      "PlainSideNetwork = 1\n"
      "SealedSideByKind = 0\n"
      "SealedSideLetters = AE\n"
      "SealedSideKindMask = 0x30\n"
      "SealedSideNetwork = 1\n");
  // Offsets written out as the resident manager lays the record out.
  for (const std::size_t flag : {0u, 4u, 8u, 12u, 48u, 88u}) EXPECT_EQ(U32At(record, flag), 1u) << flag;
  EXPECT_EQ(U32At(record, 52), 0u);
  EXPECT_EQ(U32At(record, 44), 0x03u);
  EXPECT_EQ(U32At(record, 84), 0x30u);
  for (int n = 0; n < 26; ++n) {
    const char letter = static_cast<char>('A' + n);
    EXPECT_EQ(record[16 + n], (letter == 'C' || letter == 'D' || letter == 'Z') ? 1 : 0) << letter;
    EXPECT_EQ(record[56 + n], (letter == 'A' || letter == 'E') ? 1 : 0) << letter;
  }
  EXPECT_EQ(record[42] | record[43] | record[82] | record[83], 0) << "reserved bytes stay zero";
}

TEST(PolicyFile, FieldsNotGivenAreZero) {
  const PolicyRecordBytes record = Parse("PolicyValid = 1\nPlainSideLetters =\n");
  EXPECT_EQ(U32At(record, 0), 1u);
  for (std::size_t i = 4; i < record.size(); ++i) EXPECT_EQ(record[i], 0) << i;
  const PolicyRecordBytes empty = Parse("");
  for (const unsigned char byte : empty) EXPECT_EQ(byte, 0);
}

struct MaskCase {
  const char* value;
  std::uint32_t mask;
};

TEST(PolicyFile, KindMasksByNameOrNumber) {
  const MaskCase cases[] = {
      {"System", 0x01},
      {"fixed", 0x02},
      {"Cdrom,Floppy", 0x0C},
      {"DriveKindRemovable + Network", 0x30},
      {"System Fixed Cdrom Floppy Removable Network", 0x3F},
      {"63", 0x3F},
      {"0x3f", 0x3F},
      {"0", 0},
      {"0xFFFFFFFF", 0xFFFFFFFF},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(U32At(Parse(std::string("SealedSideKindMask = ") + c.value), 84), c.mask) << c.value;
  }
}

struct BadCase {
  const char* text;
  const char* error;
};

TEST(PolicyFile, BadFilesNameTheLineAndTheField) {
  const BadCase cases[] = {
      {"PolicyValid = 1\nPolicyVaild = 1\n", "line 2: unknown field \"PolicyVaild\""},
      {"policyvalid = 1\n", "line 1: unknown field \"policyvalid\""},
      {"PolicyValid = 1\n\nPolicyValid = 0\n", "line 3: PolicyValid: given twice (first on line 1)"},
      {"# x\nSelfDecryptAllowed = yes\n", "line 2: SelfDecryptAllowed: expected 0 or 1, not \"yes\""},
      {"PlainSideNetwork = 2\n", "line 1: PlainSideNetwork: expected 0 or 1, not \"2\""},
      {"PlainSideNetwork =\n", "line 1: PlainSideNetwork: expected 0 or 1, not \"\""},
      {"SealedSideLetters = C:\n", "line 1: SealedSideLetters: expected drive letters such as CDE, not \"C:\""},
      {"PlainSideKindMask = System | Disk\n",
       "line 1: PlainSideKindMask: unknown drive kind \"Disk\" (System, Fixed, Cdrom, Floppy, Removable, Network or "
       "a number)"},
      {"PlainSideKindMask = 0x100000000\n", "line 1: PlainSideKindMask: expected a 32-bit number, not \"0x100000000\""},
      {"PlainSideKindMask = 12q\n", "line 1: PlainSideKindMask: expected a 32-bit number, not \"12q\""},
      {"PlainSideKindMask = |\n", "line 1: PlainSideKindMask: expected drive kinds or a number"},
      {"PolicyValid 1\n", "line 1: expected \"Field = value\", not \"PolicyValid 1\""},
  };
  for (const BadCase& c : cases) {
    PolicyRecordBytes record;
    record.fill(0xEE);
    std::string error;
    EXPECT_FALSE(ParsePolicyFile(c.text, record, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
