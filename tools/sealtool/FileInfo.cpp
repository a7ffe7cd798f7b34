/*
 * Prints one line per file naming its kind as ClassifyPath judges it: unreadable, plain, sealed or
 * self-decrypting. For a sealed file, the fixed-size header is read and parsed to get its key
 * digest. For a self-decrypting file, the container's reader extracts the body to the null device,
 * which yields the file count, salt and password check. A failure on one file sets the result to
 * 1, but the loop still goes on to the next file. Bytes taken from the files are printed only
 * through Hex or Printable.
 */
#include "FileInfo.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "PayloadFile.h"
#include "SealedFileFormat.h"
#include "StdioFile.h"

namespace {

// Two lowercase hex digits per byte, so {0x0a, 0xff} gives "0aff"; `digits` holds the two digits
// and the terminator.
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
  // Where char is signed, bytes from 0x80 up are negative and are caught by the `c < 0x20` test.
  for (char& c : out)
    if (c < 0x20 || c > 0x7E) c = '?';
  return out;
}

}  // namespace

int PrintFileInfo(const std::vector<std::string>& files, const char* nullDevice) {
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
        // Short-circuit order: a failed open or a short read skips the parse, and all three
        // failures give the same message.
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
        // One byte more than the 32 passed to ExtractPayload and zeroed, so the text still ends in
        // a NUL for strlen when all 32 are filled.
        char check[33] = {};
        if (payload.ExtractPayload(nullDevice, &count, nullptr, 0, salt, sizeof salt, check, 32) != CPayloadFile::kExtractOk) {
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
