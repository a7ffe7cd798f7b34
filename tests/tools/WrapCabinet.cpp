// Test fixture maker: wraps an existing cabinet, as it is, into a
// self-decrypting file, the way pack wraps the cabinet it makes, so that
// hostile and third-party cabinets reach unpack through a real container.
//
//   wrap_cabinet CAB PROGRAM PASSWORD OUT
//
// The salt is fixed: fixtures are the same bytes at every run.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PasswordKey.h"
#include "PayloadFile.h"
#include "SealedStream.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: wrap_cabinet CAB PROGRAM PASSWORD OUT\n", stderr);
    return 2;
  }
  const std::string cabinet = argv[1], program = argv[2], password = argv[3], output = argv[4];
  const unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  char check[33] = {};
  std::vector<unsigned char> key;
  if (!ComputePasswordCheck(check, 32, salt, sizeof salt, password.c_str()) ||
      !DerivePasswordKey(salt, sizeof salt, password.c_str(), key))
    return 1;
  const std::string sealed = output + ".sealed";
  std::FILE* in = std::fopen(cabinet.c_str(), "rb");
  std::FILE* out = std::fopen(sealed.c_str(), "wb");
  std::FILE* base = std::fopen(program.c_str(), "rb");
  std::FILE* result = std::fopen(output.c_str(), "wb");
  bool ok = in && out && base && result && WriteSealed(in, out, key) == ChunkLoopResult::Done;
  char buffer[4096];
  for (std::size_t got; ok && (got = std::fread(buffer, 1, sizeof buffer, base)) > 0;)
    ok = std::fwrite(buffer, 1, got, result) == got;
  for (std::FILE* file : {in, out, base, result})
    if (file && std::fclose(file) != 0) ok = false;
  ok = ok && CPayloadFile(output.c_str()).AppendPayload(sealed.c_str(), 1, "TEST.CAB", salt, sizeof salt, check);
  std::remove(sealed.c_str());
  return ok ? 0 : 1;
}
