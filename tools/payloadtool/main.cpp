// payloadtool: appends, inspects and takes out the container behind a program file.
//
//   payloadtool append TARGET SOURCE [--count N] [--name NAME] [--salt HEX] [--check TEXT]
//   payloadtool info FILE
//   payloadtool extract FILE OUTPUT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PayloadFile.h"

namespace {

int Usage() {
  std::fputs(
      "usage: payloadtool append TARGET SOURCE [--count N] [--name NAME] [--salt HEX] [--check TEXT]\n"
      "       payloadtool info FILE\n"
      "       payloadtool extract FILE OUTPUT\n",
      stderr);
  return 2;
}

bool ParseHex(const char* text, std::vector<unsigned char>& bytes) {
  const std::size_t length = std::strlen(text);
  if (length % 2 != 0) return false;
  for (std::size_t i = 0; i < length; i += 2) {
    char pair[3] = {text[i], text[i + 1], '\0'};
    char* end = nullptr;
    const unsigned long value = std::strtoul(pair, &end, 16);
    if (*end != '\0') return false;
    bytes.push_back(static_cast<unsigned char>(value));
  }
  return true;
}

int Append(int argc, char** argv) {
  if (argc < 4) return Usage();
  std::uint32_t count = 0;
  const char* name = nullptr;
  const char* check = nullptr;
  std::vector<unsigned char> salt;
  for (int i = 4; i < argc; i += 2) {
    if (i + 1 >= argc) return Usage();
    const std::string option = argv[i];
    if (option == "--count") count = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    else if (option == "--name") name = argv[i + 1];
    else if (option == "--check") check = argv[i + 1];
    else if (option == "--salt" && ParseHex(argv[i + 1], salt)) continue;
    else return Usage();
  }
  CPayloadFile target(argv[2]);
  if (!target.AppendPayload(argv[3], count, name, salt.empty() ? nullptr : salt.data(), salt.size(), check)) {
    std::fprintf(stderr, "payloadtool: cannot append %s to %s\n", argv[3], argv[2]);
    return 1;
  }
  return 0;
}

int Info(const char* path) {
  CPayloadFile file(path);
  if (!file.HasPayload()) {
    std::printf("no container\n");
    return 1;
  }
  std::uint32_t count = 0;
  unsigned char salt[16] = {};
  char check[CPayloadFile::kMaxCheckLength + 1] = {};
  char output[kPathBufferSize] = {};
  // Read the fields into a scratch file that is removed again.
  const std::string scratch = std::string(path) + ".payloadtool-scratch";
  const int result = file.ExtractPayload(scratch.c_str(), &count, output, sizeof output, salt, sizeof salt, check,
                                         CPayloadFile::kMaxCheckLength);
  std::remove(scratch.c_str());
  if (result != CPayloadFile::kExtractOk) {
    std::printf("unreadable container\n");
    return 1;
  }
  std::printf("name: %s\nfile count: %u\ncheck: %s\nsalt: ", file.Name(), count, check);
  for (unsigned char b : salt) std::printf("%02x", b);
  std::printf("\n");
  return 0;
}

int Extract(const char* path, const char* output) {
  std::uint32_t count = 0;
  const int result = CPayloadFile(path).ExtractPayload(output, &count);
  if (result != CPayloadFile::kExtractOk) {
    std::fprintf(stderr, "payloadtool: cannot take the body out of %s (result %d)\n", path, result);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "append") return Append(argc, argv);
  if (command == "info" && argc == 3) return Info(argv[2]);
  if (command == "extract" && argc == 4) return Extract(argv[2], argv[3]);
  return Usage();
}
