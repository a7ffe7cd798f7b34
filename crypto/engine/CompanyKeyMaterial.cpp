/*
 * Reads the two key files of a folder into memory and turns them into the company key. KeyFilePath
 * builds each path, ReadWhole loads one file bounded by kMaxKeyFileSize, ReadCompanyKeyMaterial
 * fills both outputs or leaves both empty, and RecoverCompanyKey decrypts with RSAES and fixes the
 * length at kCompanyKeyLength. Buffers that held key bytes are wiped before they are cleared or
 * left.
 */
#include "CompanyKeyMaterial.h"

#include <cstdio>
#include <new>

#include "ChunkLoop.h"
#include "RSAES.h"
#include "SecureWipe.h"
#include "StdioFile.h"

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// Appends the whole file to `out`; false when it cannot be opened, is too
// large, or a read fails before its end.
template <typename Container>
bool ReadWhole(const std::string& path, Container& out) {
  CStdioFile file(path.c_str(), "rb");
  if (!file.IsOpen()) return false;
  const std::int64_t size = file.SeekEnd();
  // A negative size is a failed seek; the read then starts over from the first byte.
  if (size < 0 || size > kMaxKeyFileSize || !file.Seek(0, SEEK_SET)) return false;
  out.reserve(static_cast<std::size_t>(size));
  char block[1024];
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof block, file.Get());
    out.insert(out.end(), block, block + got);
    // A short block ends the loop, at end of file or on an error that ferror tells apart below; a
    // file of exactly 2,048 bytes takes a third read that returns 0.
    if (got < sizeof block) break;
  }
  Z4UD::SecureWipe(block, sizeof block);
  return !std::ferror(file.Get());
}

}  // namespace

std::string KeyFilePath(const std::string& folder, const char* name) {
  std::string path = folder;
  // A trailing '/' is accepted on Windows too, so "keys/" gets no extra separator; an empty folder
  // yields the bare name.
  if (!path.empty() && path.back() != kSeparator && path.back() != '/') path += kSeparator;
  return path + name;
}

bool KeyFilesPresentIn(const std::string& folder) {
  for (const char* name : {kEncryptedKeyFileName, kPrivateKeyFileName}) {
    CStdioFile file(KeyFilePath(folder, name).c_str(), "rb");
    if (!file.IsOpen()) return false;
  }
  return true;
}

bool ReadCompanyKeyMaterial(const std::string& folder, std::vector<unsigned char>& encryptedKey,
                            std::string& privateKey) {
  // Clearing alone would leave the old key text in the string's memory.
  Z4UD::SecureWipe(privateKey.data(), privateKey.size());
  encryptedKey.clear();
  privateKey.clear();
  if (ReadWhole(KeyFilePath(folder, kEncryptedKeyFileName), encryptedKey) &&
      ReadWhole(KeyFilePath(folder, kPrivateKeyFileName), privateKey))
    return true;
  // The first file may already be read and the second partly read, so both are emptied again.
  Z4UD::SecureWipe(privateKey.data(), privateKey.size());
  encryptedKey.clear();
  privateKey.clear();
  return false;
}

int RecoverCompanyKey(std::vector<unsigned char>& key, const std::vector<unsigned char>& encryptedKey,
                      const std::string& privateKey) {
  Z4UD::SecureWipe(key.data(), key.size());
  key.clear();
  try {
    Z4UD::RSAES rsa(static_cast<Z4UD::RSAES_Option::OperateMode>(0));
    rsa.setPrivateKey(privateKey);
    rsa.decrypt(key, encryptedKey);
  } catch (const Z4UD::Exception& error) {
    Z4UD::SecureWipe(key.data(), key.size());
    key.clear();
    ReportLibraryError(error);
    return -1;
  } catch (const std::bad_alloc&) {
    key.clear();
    return -1;
  }
  // A 20-byte result has its last 4 bytes wiped before the resize drops them; a 12-byte result
  // gets 4 zero bytes.
  if (key.size() > kCompanyKeyLength) Z4UD::SecureWipe(key.data() + kCompanyKeyLength, key.size() - kCompanyKeyLength);
  key.resize(kCompanyKeyLength, 0);
  return 0;
}

bool KeyFilesPresent() {
  const std::string folder = ProgramFolder();
  // Without this test, an empty folder would make KeyFilePath look for bare names.
  return !folder.empty() && KeyFilesPresentIn(folder);
}
