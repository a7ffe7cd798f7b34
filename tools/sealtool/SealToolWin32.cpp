// sealtool: Sealdesk's engine on the command line.
//
//   sealtool seal [--keys DIR] [--overwrite | --skip] FILE... --to DIR
//   sealtool open [--keys DIR] [--overwrite | --skip] FILE... --to DIR
//   sealtool info FILE...
//   sealtool unpack SFX --password P [--to DIR] [--overwrite]
//
// seal and open run the same engine as Sealdesk's encrypt and decrypt modes
// (plain files in open mode are copied, as with the plaintext right), with the
// key files of --keys DIR or, by default, of the tool's own folder. Existing
// destinations are asked about on the console unless --overwrite or --skip
// decides for all. Messages are the texts of Sealdesk's string table. Exit
// status 0 when every file was done, 1 on the first failure, 2 for usage.
//
// unpack opens a self-decrypting file through Unsealer's own job. That job is
// built with Unsealer's engine, which cannot share a program with Sealdesk's,
// so unpack hands its arguments to unsealtool.exe beside this program.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CipherFileEngine.h"
#include "CompanyKeyMaterial.h"
#include "ConsoleJobUser.h"
#include "PayloadFile.h"
#include "Resources.h"
#include "SealdeskEngineTexts.h"
#include "StdioFile.h"
#include "UniqueHandle.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: sealtool seal [--keys DIR] [--overwrite | --skip] FILE... --to DIR\n"
               "       sealtool open [--keys DIR] [--overwrite | --skip] FILE... --to DIR\n"
               "       sealtool info FILE...\n"
               "       sealtool unpack SFX --password P [--to DIR] [--overwrite]\n");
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

// Runs unsealtool.exe from this program's folder with the same arguments and
// returns its exit status.
int RunUnsealTool() {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string tool = program;
  tool.resize(tool.find_last_of('\\') + 1);
  tool += "unsealtool.exe";
  // The command line starts with our own program name, which we replace.
  std::string arguments = GetCommandLineA();
  std::size_t rest = 0;
  if (!arguments.empty() && arguments[0] == '"') {
    rest = arguments.find('"', 1);
    rest = rest == std::string::npos ? arguments.size() : rest + 1;
  } else {
    rest = arguments.find(' ');
    if (rest == std::string::npos) rest = arguments.size();
  }
  std::string commandLine = "\"" + tool + "\"" + arguments.substr(rest);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(tool.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "sealtool: cannot start %s\n", tool.c_str());
    return 1;
  }
  const CKernelHandle thread(process.hThread), child(process.hProcess);
  WaitForSingleObject(child.Get(), INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(child.Get(), &code);
  return static_cast<int>(code);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "unpack") return RunUnsealTool();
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
  CCipherFileEngine engine(&user, kSealdeskEngineTexts,
                           sealing ? CCipherFileEngine::ModeEncrypt : CCipherFileEngine::ModeDecrypt,
                           sealing ? CCipherFileEngine::AllowEncrypt : CCipherFileEngine::AllowDecrypt, policy);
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
