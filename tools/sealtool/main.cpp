// sealtool: Sealdesk's engine on the command line.
//
//   sealtool seal [--keys DIR] [--overwrite | --skip] FILE... --to DIR
//   sealtool open [--keys DIR] [--overwrite | --skip] FILE... --to DIR
//   sealtool info FILE...
//
// seal and open run the same engine as Sealdesk's encrypt and decrypt modes
// (plain files in open mode are copied, as with the plaintext right), with the
// key files of --keys DIR or, by default, of the tool's own folder. Existing
// destinations are asked about on the console unless --overwrite or --skip
// decides for all. Messages are the texts of Sealdesk's string table. Exit
// status 0 when every file was done, 1 on the first failure, 2 for usage.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CipherFileEngine.h"
#include "CompanyKeyMaterial.h"
#include "PayloadFile.h"
#include "Resources.h"
#include "StdioFile.h"
#include "resource.h"

namespace {

// Questions and messages on the console, texts from the string table.
class CConsoleJobUser : public IJobUser {
 public:
  void* OwnerWindow() const override { return nullptr; }

  bool AskYesNo(unsigned textId, unsigned captionId, const char* suffix) override {
    std::fprintf(stderr, "%s: %s%s [y/n] ", LoadResString(captionId).c_str(), LoadResString(textId).c_str(),
                 suffix ? suffix : "");
    std::fflush(stderr);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) return false;  // no answer is No
    return line[0] == 'y' || line[0] == 'Y';
  }

  void ShowMessage(unsigned textId, unsigned captionId, const char* suffix, JobMessageIcon) override {
    std::fprintf(stderr, "%s: %s%s\n", LoadResString(captionId).c_str(), LoadResString(textId).c_str(),
                 suffix ? suffix : "");
  }
};

int Usage() {
  std::fprintf(stderr,
               "usage: sealtool seal [--keys DIR] [--overwrite | --skip] FILE... --to DIR\n"
               "       sealtool open [--keys DIR] [--overwrite | --skip] FILE... --to DIR\n"
               "       sealtool info FILE...\n");
  return 2;
}

std::string Hex(const unsigned char* data, std::size_t size) {
  std::string out;
  char digits[3];
  for (std::size_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, "%02x", data[i]);
    out += digits;
  }
  return out;
}

// Untrusted bytes as text: anything outside printable ASCII becomes '?'.
std::string Printable(const char* data, std::size_t size) {
  std::string out(data, size);
  for (char& c : out)
    if (c < 0x20 || c > 0x7E) c = '?';
  return out;
}

int Info(const std::vector<std::string>& files) {
  int result = 0;
  for (const std::string& file : files) {
    switch (ClassifyPath(file.c_str())) {
      case FileUnreadable:
        std::printf("%s: cannot be read\n", file.c_str());
        result = 1;
        break;
      case Plain:
        std::printf("%s: plain\n", file.c_str());
        break;
      case Sealed: {
        CStdioFile in(file.c_str(), "rb");
        unsigned char bytes[SealedFile::kHeaderSize];
        SealedFileHeader header;
        if (!in.IsOpen() || !in.Read(bytes, sizeof bytes) || !ParseSealedHeader(bytes, sizeof bytes, header)) {
          std::printf("%s: cannot be read\n", file.c_str());
          result = 1;
          break;
        }
        std::printf("%s: sealed, key digest %s%s\n", file.c_str(),
                    Printable(header.keyDigest, sizeof header.keyDigest).c_str(),
                    IsKeyDigestText(header.keyDigest) ? "" : " (not a key digest)");
        break;
      }
      case SelfDecrypting: {
        // The container's own reader, with the body sent nowhere.
        CPayloadFile payload(file.c_str());
        std::uint32_t count = 0;
        unsigned char salt[CPayloadFile::kMaxSaltLength] = {};
        char check[33] = {};
        if (payload.ExtractPayload("NUL", &count, nullptr, 0, salt, sizeof salt, check, 32) != CPayloadFile::kExtractOk) {
          std::printf("%s: self-decrypting, container unreadable\n", file.c_str());
          result = 1;
          break;
        }
        std::printf("%s: self-decrypting, name %s, salt %s, password check %s, files %u\n", file.c_str(),
                    payload.Name(), Hex(salt, sizeof salt).c_str(), Printable(check, std::strlen(check)).c_str(),
                    static_cast<unsigned>(count));
        break;
      }
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  std::vector<std::string> files;
  std::string keys, to;
  int policy = CCipherFileEngine::Ask;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (command != "info" && argument == "--keys" && i + 1 < argc) {
      keys = argv[++i];
    } else if (command != "info" && argument == "--to" && i + 1 < argc) {
      to = argv[++i];
    } else if (command != "info" && argument == "--overwrite") {
      policy = CCipherFileEngine::OverwriteAll;
    } else if (command != "info" && argument == "--skip") {
      policy = CCipherFileEngine::SkipAll;
    } else if (argument.rfind("--", 0) == 0) {
      return Usage();
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty()) return Usage();
  if (command == "info") return Info(files);
  if ((command != "seal" && command != "open") || to.empty()) return Usage();

  CConsoleJobUser user;
  const bool sealing = command == "seal";
  CCipherFileEngine engine(&user, sealing ? CCipherFileEngine::ModeEncrypt : CCipherFileEngine::ModeDecrypt,
                           sealing ? 0x10007 : 0x20007, policy);
  const int loaded = keys.empty() ? engine.LoadCompanyKeyMaterial() : engine.LoadCompanyKeyMaterialFrom(keys);
  if (!loaded) {
    engine.ReportStatus(engine.GetStatus());
    return 1;
  }
  engine.NormalizeFolder(to);
  for (const std::string& file : files) {
    if (!engine.ProcessFile(file, to)) {
      std::fprintf(stderr, "%s\n", file.c_str());
      engine.ReportStatus(engine.GetStatus());
      return 1;
    }
  }
  return 0;
}
