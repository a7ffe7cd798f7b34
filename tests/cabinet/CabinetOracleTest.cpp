// Other cabinet programs read what we write, and we read what gcab writes:
// cabextract (libmspack), 7-Zip, gcab, bsdtar (libarchive) and Wine's
// cabinet.dll through its extrac32. Native only; the programs are test
// dependencies, so a missing one fails the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "CabinetReader.h"
#include "CabinetTestSupport.h"
#include "CabinetWriter.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct Source {
  std::string name;  // with slashes
  std::vector<unsigned char> data;
};

std::vector<Source> MakeSources() {
  std::mt19937 rng(42);
  std::vector<unsigned char> noise(70000), text;
  for (auto& b : noise) b = static_cast<unsigned char>(rng());
  const std::string line = "static int cabinet_block(const unsigned char *data, size_t size);\n";
  while (text.size() < 250000) text.insert(text.end(), line.begin(), line.end() - (rng() % 20));
  return {{"empty.txt", {}},
          {"one.txt", {'x'}},
          {"sub/dir/text.h", text},
          {"sub/noise.bin", noise},
          {"edge.bin", std::vector<unsigned char>(32768, 'e')}};
}

int RunShell(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ExpectSameFiles(const fs::path& folder, const std::vector<Source>& sources) {
  std::size_t count = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder)) count += e.is_regular_file();
  EXPECT_EQ(count, sources.size());
  for (const auto& s : sources) {
    EXPECT_TRUE(fs::exists(folder / s.name)) << s.name;
    EXPECT_EQ(ReadAll((folder / s.name).string()), s.data) << s.name;
  }
}

class CabinetOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_.Path("");
    src_ = root_ / "src";
    for (const auto& s : sources_) {
      fs::create_directories((src_ / s.name).parent_path());
      WriteAll((src_ / s.name).string(), s.data);
    }
  }
  TempFolder temp_;
  fs::path root_, src_;
  std::vector<Source> sources_ = MakeSources();
};

}  // namespace

TEST_F(CabinetOracle, OtherReadersUnpackOurCabinetsToTheSameFiles) {
  const fs::path old = fs::current_path();
  fs::current_path(src_);
  CabinetWriter* writer = nullptr;
  bool ok = CreateCabinet((root_ / "ours").string().c_str(), &writer);
  for (const auto& s : sources_) {
    std::string name = s.name;
    for (char& c : name) c = c == '/' ? '\\' : c;
    ok = ok && AddFile(name.c_str(), writer);
  }
  ok = ok && FinishCabinet(writer);
  fs::current_path(old);
  ASSERT_TRUE(ok);
  const std::string cab = (root_ / "ours.cab").string();

  const std::string wineRun = WINE_RUN;
  const std::string winCab = "Z:" + cab;
  struct Oracle {
    const char* name;
    std::string command;  // %o: output folder
  };
  const std::vector<Oracle> oracles = {
      {"cabextract", "cabextract -q -d %o " + cab},
      {"7zz", "7zz t " + cab + " && 7zz x -y -o%o " + cab},
      {"gcab", "gcab -x -C %o " + cab},
      {"bsdtar", "bsdtar -xf " + cab + " -C %o"},
      {"wine extrac32", wineRun + " extrac32 /Y /E /L 'Z:%o' '" + winCab + "'"},
  };
  for (const Oracle& o : oracles) {
    SCOPED_TRACE(o.name);
    const fs::path out = root_ / (std::string("by-") + std::to_string(&o - oracles.data()));
    fs::create_directories(out);
    std::string command = o.command;
    for (std::size_t at; (at = command.find("%o")) != std::string::npos;) command.replace(at, 2, out.string());
    EXPECT_EQ(RunShell(command), 0) << command;
    ExpectSameFiles(out, sources_);
  }
}

TEST_F(CabinetOracle, WeUnpackGcabCabinets) {
  std::string names;
  for (const auto& s : sources_) names += " " + s.name;
  const std::string cab = (root_ / "gcab.cab").string();
  ASSERT_EQ(RunShell("cd " + src_.string() + " && gcab -c -z " + cab + names), 0);
  const fs::path out = root_ / "ours";
  fs::create_directories(out);
  ASSERT_TRUE(ExtractCabinet(WithSeparator(out.string()).c_str(), cab.c_str(), nullptr, nullptr));
  ExpectSameFiles(out, sources_);
}
