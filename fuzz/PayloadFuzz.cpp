// Feeds arbitrary files to the container reader.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "PayloadFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string input = "/tmp/payload-fuzz-in-" + std::to_string(getpid());
  static const std::string output = "/tmp/payload-fuzz-out-" + std::to_string(getpid());
  std::FILE* f = std::fopen(input.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  CPayloadFile file(input.c_str());
  file.HasPayload();
  std::uint32_t count = 0;
  unsigned char salt[16];
  char check[33] = {};
  char pathCopy[64];
  file.ExtractPayload(output.c_str(), &count, pathCopy, sizeof pathCopy, salt, sizeof salt, check, 32);
  std::remove(output.c_str());
  std::remove(input.c_str());
  return 0;
}
