// The sealed header and the classification rule, against bytes laid out by hand.
#include "SealedFileFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string kDigest = "0123456789abcdef0123456789abcdef";

TEST(SealedHeader, FormatsMagicThenDigestByteForByte) {
  unsigned char header[SealedFile::kHeaderSize];
  FormatSealedHeader(kDigest.c_str(), header);
  // Offsets 0-12: '$' 'b' 'e' '7' '8' '4' '7' 'd' '6' 'f' '5' '3' '$'.
  const unsigned char magic[13] = {0x24, 0x62, 0x65, 0x37, 0x38, 0x34, 0x37, 0x64, 0x36, 0x66, 0x35, 0x33, 0x24};
  ASSERT_EQ(sizeof header, 45u);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(header[i], magic[i]) << "offset " << i;
  for (int i = 0; i < 32; ++i) EXPECT_EQ(header[13 + i], static_cast<unsigned char>(kDigest[i])) << "offset " << 13 + i;
}

TEST(SealedHeader, ParsesWhatFormatWrote) {
  unsigned char header[SealedFile::kHeaderSize];
  FormatSealedHeader(kDigest.c_str(), header);
  SealedFileHeader parsed;
  ASSERT_TRUE(ParseSealedHeader(header, sizeof header, parsed));
  EXPECT_EQ(std::string(parsed.keyDigest, 32), kDigest);
}

TEST(SealedHeader, RefusesShortOrUnmarkedInput) {
  unsigned char header[SealedFile::kHeaderSize];
  FormatSealedHeader(kDigest.c_str(), header);
  Bytes wrongMagic(header, header + 45);
  wrongMagic[12] = '#';
  const struct {
    const char* what;
    const unsigned char* data;
    std::size_t size;
  } cases[] = {
      {"nothing", nullptr, 0},
      {"null with a size", nullptr, 45},
      {"44 bytes", header, 44},
      {"magic only", header, 13},
      {"last magic byte changed", wrongMagic.data(), wrongMagic.size()},
  };
  for (const auto& c : cases) {
    SealedFileHeader parsed;
    std::memset(parsed.keyDigest, 'x', sizeof parsed.keyDigest);
    EXPECT_FALSE(ParseSealedHeader(c.data, c.size, parsed)) << c.what;
    EXPECT_EQ(parsed.keyDigest[0], 'x') << c.what << ": header touched";
  }
}

TEST(SealedHeader, TellsDigestTextFromOtherBytes) {
  const struct {
    std::string digest;
    bool expected;
  } cases[] = {
      {kDigest, true},
      {"d41d8cd98f00b204e9800998ecf8427e", true},
      {"D41D8CD98F00B204E9800998ECF8427E", false},  // Md5Hex writes lowercase only
      {"d41d8cd98f00b204e9800998ecf8427g", false},
      {std::string("d41d8cd98f00b204\0" "800998ecf8427e", 32), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsKeyDigestText(c.digest.c_str()), c.expected) << c.digest;
}

// `cutOff`: a sealed file cut off inside its header, which opening refuses.
TEST(Classification, FollowsSizeMarkerAndMagic) {
  const Bytes magic = Text("$be7847d6f53$");
  const Bytes marker = Text("!$be7847d6f53$!");
  const struct {
    const char* what;
    Bytes content;
    FileKind expected;
    bool cutOff = false;
  } cases[] = {
      {"empty", {}, Plain},
      {"the magic alone", magic, Plain, true},
      {"12 bytes of the magic", Bytes(magic.begin(), magic.end() - 1), Plain},
      {"44 bytes starting with the magic", Concat(magic, Bytes(31, 'a')), Plain, true},
      {"45 bytes starting with the magic", Concat(magic, Bytes(32, 'a')), Sealed},
      {"44 bytes ending with the marker", Concat(Bytes(29, 'a'), marker), Plain},
      {"45 bytes ending with the marker", Concat(Bytes(30, 'a'), marker), SelfDecrypting},
      {"magic at the start and marker at the end", Concat(Concat(magic, Bytes(40, 'a')), marker), SelfDecrypting},
      {"magic later in the file", Concat(Bytes(1, ' '), Concat(magic, Bytes(40, 'a'))), Plain},
      {"marker not at the very end", Concat(Concat(Bytes(40, 'a'), marker), Bytes(1, '\n')), Plain},
      {"ordinary text", Bytes(100, 'q'), Plain},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyContents(c.content.size(), c.content.data(), std::min<std::size_t>(c.content.size(), 45),
                               c.content.size() >= 15 ? c.content.data() + c.content.size() - 15 : nullptr,
                               c.content.size() >= 15 ? 15 : 0),
              c.expected)
        << c.what;
    const std::string path = folder.Path("file");
    WriteAll(path, c.content);
    EXPECT_EQ(ClassifyPath(path.c_str()), c.expected) << c.what << " (file)";
    EXPECT_EQ(IsTruncatedSealedHead(c.content.size(), c.content.data(), c.content.size()), c.cutOff) << c.what;
    EXPECT_EQ(IsTruncatedSealedFile(path.c_str()), c.cutOff) << c.what << " (file)";
    EXPECT_EQ(ReadAll(path), c.content) << c.what << ": classification changed the file";
  }
  EXPECT_EQ(ClassifyPath(folder.Path("missing").c_str()), FileUnreadable);
}

}  // namespace
