#include "PayloadFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void PutU32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A container laid out by hand, field by field, as the format prescribes.
struct Layout {
  std::string name = "report.CAB";
  Bytes salt = Bytes(16, 0xA5);
  std::string check = "0123456789abcdef0123456789abcdef";
  std::uint32_t fileCount = 3;
  Bytes body = Text("sealed cabinet bytes");
  // Stored length fields; by default the real lengths.
  std::optional<std::uint32_t> nameLength, saltLength, checkLength, containerOffset;

  Bytes Build(const Bytes& program) const {
    Bytes out = program;
    PutU32(out, nameLength.value_or(static_cast<std::uint32_t>(name.size())));
    out.insert(out.end(), name.begin(), name.end());
    PutU32(out, saltLength.value_or(static_cast<std::uint32_t>(salt.size())));
    out.insert(out.end(), salt.begin(), salt.end());
    PutU32(out, checkLength.value_or(static_cast<std::uint32_t>(check.size())));
    out.insert(out.end(), check.begin(), check.end());
    PutU32(out, fileCount);
    out.insert(out.end(), body.begin(), body.end());
    PutU32(out, containerOffset.value_or(static_cast<std::uint32_t>(program.size())));
    const std::string marker = "!$be7847d6f53$!";
    out.insert(out.end(), marker.begin(), marker.end());
    return out;
  }
};

// The container Sealdesk keeps: no salt, no check, no file count.
Layout Unsalted(const std::string& name, const Bytes& body) {
  Layout layout;
  layout.name = name;
  layout.salt.clear();
  layout.check.clear();
  layout.fileCount = 0;
  layout.body = body;
  return layout;
}

class PayloadFileTest : public testing::Test {
 protected:
  TempFolder temp;
  const Bytes program = Text("MZ pretend program image");
  std::string exe = temp.Path("prog.exe");
  std::string out = temp.Path("out.bin");
};

TEST_F(PayloadFileTest, AppendWritesTheLayoutAndExtractGivesEverythingBack) {
  Layout layout;
  WriteAll(exe, program);
  const std::string source = temp.Path("report.CAB");
  WriteAll(source, layout.body);

  CPayloadFile target(exe.c_str());
  ASSERT_TRUE(target.AppendPayload(source.c_str(), 3, "report.CAB", layout.salt.data(), 16, layout.check.c_str()));
  EXPECT_EQ(ReadAll(exe), layout.Build(program));
  EXPECT_TRUE(target.HasPayload());

  std::uint32_t count = 0;
  unsigned char salt[16] = {};
  char check[33] = {};
  char pathCopy[kPathBufferSize] = {};
  CPayloadFile reader(exe.c_str());
  ASSERT_EQ(reader.ExtractPayload(out.c_str(), &count, pathCopy, sizeof pathCopy, salt, sizeof salt, check, 32),
            CPayloadFile::kExtractOk);
  EXPECT_EQ(ReadAll(out), layout.body);
  EXPECT_EQ(count, 3u);
  EXPECT_STREQ(reader.Name(), "report.CAB");
  EXPECT_STREQ(pathCopy, out.c_str());
  EXPECT_EQ(Bytes(salt, salt + 16), layout.salt);
  EXPECT_STREQ(check, layout.check.c_str());
}

TEST_F(PayloadFileTest, ProgramContainerHasNameThenTwelveZeroBytes) {
  WriteAll(exe, program);
  const std::string unsealer = temp.Path("Unsealer.exe");
  const Bytes image = Text("MZ the whole unsealer");
  WriteAll(unsealer, image);

  ASSERT_TRUE(CPayloadFile(exe.c_str()).AppendPayload(unsealer.c_str(), 0, "Unsealer.exe"));
  const Layout layout = Unsalted("Unsealer.exe", image);
  EXPECT_EQ(ReadAll(exe), layout.Build(program));

  CPayloadFile reader(exe.c_str());
  std::uint32_t count = 99;
  ASSERT_EQ(reader.ExtractPayload(out.c_str(), &count), CPayloadFile::kExtractOk);
  EXPECT_EQ(ReadAll(out), image);
  EXPECT_EQ(count, 0u);
}

TEST_F(PayloadFileTest, EmptyBodyPutsTheTrailerRightAfterTheHeader) {
  WriteAll(exe, program);
  const std::string empty = temp.Path("empty.CAB");
  WriteAll(empty, {});
  ASSERT_TRUE(CPayloadFile(exe.c_str()).AppendPayload(empty.c_str(), 0, "empty.CAB"));
  const Layout layout = Unsalted("empty.CAB", {});
  EXPECT_EQ(ReadAll(exe), layout.Build(program));

  std::uint32_t count = 0;
  ASSERT_EQ(CPayloadFile(exe.c_str()).ExtractPayload(out.c_str(), &count), CPayloadFile::kExtractOk);
  EXPECT_TRUE(FileExists(out));
  EXPECT_TRUE(ReadAll(out).empty());
}

TEST_F(PayloadFileTest, BodyLargerThanTheCopyBufferComesBackWhole) {
  Layout layout;
  layout.body.resize(10'240'000 + 4097);
  for (std::size_t i = 0; i < layout.body.size(); ++i) layout.body[i] = static_cast<unsigned char>(i * 7 + (i >> 13));
  WriteAll(exe, layout.Build(program));
  std::uint32_t count = 0;
  ASSERT_EQ(CPayloadFile(exe.c_str()).ExtractPayload(out.c_str(), &count), CPayloadFile::kExtractOk);
  EXPECT_EQ(ReadAll(out), layout.body);
}

TEST_F(PayloadFileTest, SecondAppendIsRefusedAndLeavesTheFileUnchanged) {
  WriteAll(exe, Layout().Build(program));
  const Bytes before = ReadAll(exe);
  const std::string source = temp.Path("more.bin");
  WriteAll(source, Text("more"));
  EXPECT_FALSE(CPayloadFile(exe.c_str()).AppendPayload(source.c_str(), 1));
  EXPECT_EQ(ReadAll(exe), before);
}

TEST_F(PayloadFileTest, AppendWithoutSourceOrWithMissingSourceFails) {
  WriteAll(exe, program);
  EXPECT_FALSE(CPayloadFile(exe.c_str()).AppendPayload(nullptr, 0));
  EXPECT_FALSE(CPayloadFile(exe.c_str()).AppendPayload(temp.Path("missing.bin").c_str(), 0));
  EXPECT_FALSE(CPayloadFile(exe.c_str()).HasPayload());
}

// "表" (0x95 0x5C) and "ソ" (0x83 0x5C) end in the backslash's code.
struct NameCase {
  const char* override;
  const char* stored;
};

class StoredNameTest : public PayloadFileTest, public testing::WithParamInterface<NameCase> {};

TEST_P(StoredNameTest, NameLosesItsFolderPartOnlyAtRealBackslashes) {
  WriteAll(exe, program);
  const std::string source = temp.Path("src.bin");
  WriteAll(source, Text("x"));
  ASSERT_TRUE(CPayloadFile(exe.c_str()).AppendPayload(source.c_str(), 1, GetParam().override));
  CPayloadFile reader(exe.c_str());
  std::uint32_t count = 0;
  ASSERT_EQ(reader.ExtractPayload(out.c_str(), &count), CPayloadFile::kExtractOk);
  EXPECT_STREQ(reader.Name(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Names, StoredNameTest,
                         testing::Values(NameCase{"C:\\Data\\report.CAB", "report.CAB"},
                                         NameCase{"\x95\x5C.CAB", "\x95\x5C.CAB"},
                                         NameCase{"C:\\\x83\x5C\\\x95\x5C", "\x95\x5C"},
                                         NameCase{"plain.CAB", "plain.CAB"}));

#ifdef _WIN32  // source paths only have backslashes on Windows
TEST_F(PayloadFileTest, StoredNameIsTheSourceFileNameWithoutFolder) {
  WriteAll(exe, program);
  const std::string source = temp.Path("named.CAB");
  WriteAll(source, Text("x"));
  ASSERT_TRUE(CPayloadFile(exe.c_str()).AppendPayload(source.c_str(), 1));
  CPayloadFile reader(exe.c_str());
  std::uint32_t count = 0;
  ASSERT_EQ(reader.ExtractPayload(out.c_str(), &count), CPayloadFile::kExtractOk);
  EXPECT_STREQ(reader.Name(), "named.CAB");
}
#endif

TEST_F(PayloadFileTest, WithoutOutputPathTheBodyGoesToNameInTheCurrentFolder) {
  WriteAll(exe, Layout().Build(program));
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(exe).parent_path());
  CPayloadFile reader(exe.c_str());
  std::uint32_t count = 0;
  char pathCopy[kPathBufferSize] = {};
  const int result = reader.ExtractPayload(nullptr, &count, pathCopy, sizeof pathCopy);
  std::filesystem::current_path(previous);
  ASSERT_EQ(result, CPayloadFile::kExtractOk);
  EXPECT_STREQ(pathCopy, "report.CAB");
  EXPECT_EQ(ReadAll(temp.Path("report.CAB")), Layout().body);
}

TEST_F(PayloadFileTest, CheckBufferGetsAtMostItsSizeZeroFilled) {
  Layout layout;
  layout.check = "abc";
  WriteAll(exe, layout.Build(program));
  char check[8];
  std::memset(check, 'Z', sizeof check);
  std::uint32_t count = 0;
  ASSERT_EQ(CPayloadFile(exe.c_str()).ExtractPayload(out.c_str(), &count, nullptr, 0, nullptr, 0, check, 6),
            CPayloadFile::kExtractOk);
  EXPECT_EQ(std::string(check, 8), std::string("abc\0\0\0ZZ", 8));
}

TEST_F(PayloadFileTest, OutputThatCannotBeCreatedGivesFive) {
  WriteAll(exe, Layout().Build(program));
  std::uint32_t count = 0;
  EXPECT_EQ(CPayloadFile(exe.c_str()).ExtractPayload(temp.Path("no-such-folder/x.bin").c_str(), &count),
            CPayloadFile::kExtractCannotCreate);
}

struct SizeCase {
  std::size_t size;
  bool endsWithMarker;
};

class ShortFileTest : public PayloadFileTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(ShortFileTest, ShortFilesCarryNoReadableContainer) {
  const std::string marker = "!$be7847d6f53$!";
  Bytes data(GetParam().size, 'x');
  if (GetParam().endsWithMarker) std::copy(marker.begin(), marker.end(), data.end() - 15);
  WriteAll(exe, data);
  EXPECT_EQ(CPayloadFile(exe.c_str()).HasPayload(), GetParam().endsWithMarker);
  std::uint32_t count = 0;
  EXPECT_EQ(CPayloadFile(exe.c_str()).ExtractPayload(out.c_str(), &count), CPayloadFile::kExtractFailed);
  EXPECT_FALSE(FileExists(out));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortFileTest,
                         testing::Values(SizeCase{0, false}, SizeCase{14, false}, SizeCase{15, true},
                                         SizeCase{18, true}, SizeCase{40, false}));

TEST_F(PayloadFileTest, MissingFileHasNoPayload) {
  EXPECT_FALSE(CPayloadFile(temp.Path("missing.exe").c_str()).HasPayload());
  std::uint32_t count = 0;
  EXPECT_EQ(CPayloadFile(temp.Path("missing.exe").c_str()).ExtractPayload(out.c_str(), &count),
            CPayloadFile::kExtractFailed);
}

struct RefusalCase {
  const char* what;
  void (*spoil)(Layout&);
};

const RefusalCase kRefusals[] = {
    {"name longer than 519", [](Layout& l) { l.name.assign(520, 'n'); }},
    {"salt longer than 16", [](Layout& l) { l.salt.assign(17, 1); }},
    {"check longer than 63", [](Layout& l) { l.check.assign(64, 'c'); }},
    {"container offset beyond the file", [](Layout& l) { l.containerOffset = 0x7FFFFFF0; }},
    {"name length runs into the trailer", [](Layout& l) { l.nameLength = 500; }},
    {"salt length runs into the trailer",
     [](Layout& l) { l.body.clear(), l.check.clear(), l.salt.assign(4, 1), l.saltLength = 16; }},
    {"check length runs into the trailer", [](Layout& l) { l.body.clear(), l.check = "ab", l.checkLength = 63; }},
};

class RefusalTest : public PayloadFileTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, ContainerIsRefusedAndNothingIsWritten) {
  Layout layout;
  GetParam().spoil(layout);
  WriteAll(exe, layout.Build(program));
  std::uint32_t count = 0;
  EXPECT_EQ(CPayloadFile(exe.c_str()).ExtractPayload(out.c_str(), &count), CPayloadFile::kExtractFailed)
      << GetParam().what;
  EXPECT_FALSE(FileExists(out)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, RefusalTest, testing::ValuesIn(kRefusals));

TEST_F(PayloadFileTest, AppendRefusesFieldsTheReaderCouldNotHold) {
  WriteAll(exe, program);
  const std::string source = temp.Path("src.bin");
  WriteAll(source, Text("x"));
  const unsigned char salt[17] = {};
  const std::string longName(520, 'n'), longCheck(64, 'c');
  CPayloadFile target(exe.c_str());
  EXPECT_FALSE(target.AppendPayload(source.c_str(), 1, longName.c_str()));
  EXPECT_FALSE(target.AppendPayload(source.c_str(), 1, nullptr, salt, 17));
  EXPECT_FALSE(target.AppendPayload(source.c_str(), 1, nullptr, nullptr, 0, longCheck.c_str()));
  EXPECT_EQ(ReadAll(exe), program);
}

}  // namespace
