// LZX streams made by hand from uncompressed blocks: frames of 32 KB, blocks
// that span frames and data blocks, odd block lengths, window wrap, and the
// E8 call translation across frames.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "CabinetFormat.h"
#include "CabinetReader.h"
#include "MemoryCabinetSystem.h"

namespace {

using Bytes8 = std::vector<std::uint8_t>;

// Bits most significant first, in 16-bit little-endian words.
class BitWriter {
 public:
  void Put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      word_ = static_cast<std::uint16_t>((word_ << 1) | ((value >> i) & 1));
      if (++count_ == 16) Flush();
    }
  }
  // 1 to 16 bits of padding, then raw bytes may follow.
  void Align() { Put(0, 16 - count_); }
  void Raw(const std::uint8_t* p, std::size_t n) { out_.insert(out_.end(), p, p + n); }
  Bytes8 Take() { return out_; }

 private:
  void Flush() {
    out_.push_back(static_cast<std::uint8_t>(word_));
    out_.push_back(static_cast<std::uint8_t>(word_ >> 8));
    word_ = 0;
    count_ = 0;
  }
  Bytes8 out_;
  std::uint16_t word_ = 0;
  int count_ = 0;
};

// An LZX stream of uncompressed blocks of the given lengths holding `data`.
Bytes8 UncompressedLzx(const Bytes8& data, const std::vector<std::size_t>& blocks, std::int32_t e8Size) {
  BitWriter w;
  w.Put(e8Size != 0, 1);
  if (e8Size) {
    w.Put(static_cast<std::uint32_t>(e8Size) >> 16, 16);
    w.Put(static_cast<std::uint32_t>(e8Size) & 0xFFFF, 16);
  }
  std::size_t at = 0;
  for (std::size_t length : blocks) {
    w.Put(3, 3);
    w.Put(static_cast<std::uint32_t>(length >> 8), 16);
    w.Put(static_cast<std::uint32_t>(length & 0xFF), 8);
    w.Align();
    const std::uint8_t r[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    w.Raw(r, sizeof r);
    w.Raw(data.data() + at, length);
    if (length & 1) {
      const std::uint8_t pad = 0;
      w.Raw(&pad, 1);
    }
    at += length;
  }
  return w.Take();
}

// A one-folder LZX cabinet; the compressed stream is cut into data blocks at
// arbitrary places (a continuous bit stream), the output into 32 KB blocks.
Bytes8 LzxCabinet(const Bytes8& stream, std::size_t outputSize, int windowBits) {
  const std::size_t blocks = (outputSize + 32767) / 32768;
  Bytes8 cab(cab::kHeaderSize + cab::kFolderSize + cab::kFileSize + 2, 0);
  std::memcpy(cab.data(), cab::kSignature, 4);
  cab::PutU32(&cab[16], cab::kHeaderSize + cab::kFolderSize);
  cab::PutU16(&cab[24], cab::kVersion);
  cab::PutU16(&cab[26], 1);
  cab::PutU16(&cab[28], 1);
  std::uint8_t* folder = &cab[cab::kHeaderSize];
  cab::PutU32(folder, static_cast<std::uint32_t>(cab.size()));
  cab::PutU16(folder + 4, static_cast<std::uint16_t>(blocks));
  cab::PutU16(folder + 6, static_cast<std::uint16_t>(cab::kCompressionLzx | (windowBits << 8)));
  std::uint8_t* file = folder + cab::kFolderSize;
  cab::PutU32(file, static_cast<std::uint32_t>(outputSize));
  file[16] = 'f';
  std::size_t in = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t take = b + 1 == blocks ? stream.size() - in : stream.size() / blocks + (b % 2 ? 7 : 0);
    const std::size_t out = b + 1 == blocks ? outputSize - 32768 * b : 32768;
    std::uint8_t header[8];
    cab::PutU32(header, cab::DataBlockChecksum(stream.data() + in, static_cast<std::uint16_t>(take),
                                               static_cast<std::uint16_t>(out)));
    cab::PutU16(header + 4, static_cast<std::uint16_t>(take));
    cab::PutU16(header + 6, static_cast<std::uint16_t>(out));
    cab.insert(cab.end(), header, header + 8);
    cab.insert(cab.end(), stream.begin() + static_cast<std::ptrdiff_t>(in),
               stream.begin() + static_cast<std::ptrdiff_t>(in + take));
    in += take;
  }
  return cab;
}

Bytes8 Extract(const Bytes8& cabinet, CabinetStatus expected = CabinetStatus::Ok) {
  CMemoryCabinetSystem system;
  system.Put("l.cab", cabinet);
  EXPECT_EQ(ExtractCabinetWith(system, "o\\", "l.cab", nullptr, nullptr), expected);
  return system.Has("o\\f") ? system.Get("o\\f") : Bytes8{};
}

// What the decoder must give back for window contents `data`: E8 operands
// turned from absolute back into relative, per 32 KB frame, not in the last 10
// bytes of a frame.
Bytes8 UndoE8(Bytes8 data, std::int32_t size) {
  for (std::size_t frame = 0; frame < data.size(); frame += 32768) {
    const std::size_t end = std::min(data.size(), frame + 32768);
    if (end - frame <= 10) continue;
    for (std::size_t i = frame; i + 10 < end;) {
      if (data[i] != 0xE8) {
        ++i;
        continue;
      }
      const auto pos = static_cast<std::int32_t>(i);
      const auto abs = static_cast<std::int32_t>(cab::GetU32(&data[i + 1]));
      if (abs >= -pos && abs < size) cab::PutU32(&data[i + 1], static_cast<std::uint32_t>(abs >= 0 ? abs - pos : abs + size));
      i += 5;
    }
  }
  return data;
}

}  // namespace

TEST(LzxStream, UncompressedBlocksAcrossFramesDataBlocksAndTheWindowEdge) {
  std::mt19937 rng(7);
  Bytes8 data(100001);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng() % 200);  // no 0xE8
  // Odd lengths, a block spanning two frames, the 32 KB window wrapping twice.
  const std::vector<std::size_t> blocks = {5, 40001, 32767, 27228};
  for (int windowBits : {15, 16, 21}) {
    SCOPED_TRACE(windowBits);
    EXPECT_EQ(Extract(LzxCabinet(UncompressedLzx(data, blocks, 0), data.size(), windowBits)), data);
  }
}

TEST(LzxStream, E8TranslationPerFrameWithTheOutputPosition) {
  std::mt19937 rng(8);
  Bytes8 data(70000);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0xE8 : rng());
  const std::int32_t size = 12000000;
  EXPECT_EQ(Extract(LzxCabinet(UncompressedLzx(data, {70000}, size), data.size(), 17)), UndoE8(data, size));
}

// A stream that fails part-way leaves no file: not the first 32,768 bytes the
// short stream still decodes, and not an empty one either.
TEST(LzxStream, TruncatedOrBadStreamsFailWithoutOutput) {
  Bytes8 data(40000, 0x33);
  Bytes8 stream = UncompressedLzx(data, {40000}, 0);
  Bytes8 shortStream(stream.begin(), stream.end() - 5000);
  Bytes8 badType = stream;
  badType[1] = static_cast<std::uint8_t>((badType[1] & 0x8F) | 0x70);  // block type 7
  const struct {
    const char* what;
    Bytes8 cabinet;
    CabinetStatus status;
  } cases[] = {
      {"truncated", LzxCabinet(shortStream, data.size(), 16), CabinetStatus::Corrupt},
      {"bad block type", LzxCabinet(badType, data.size(), 16), CabinetStatus::Corrupt},
      {"window too large", LzxCabinet(stream, data.size(), 22), CabinetStatus::UnknownCompression},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMemoryCabinetSystem system;
    system.Put("l.cab", c.cabinet);
    EXPECT_EQ(ExtractCabinetWith(system, "o\\", "l.cab", nullptr, nullptr), c.status);
    EXPECT_FALSE(system.Has("o\\f"));
  }
}
