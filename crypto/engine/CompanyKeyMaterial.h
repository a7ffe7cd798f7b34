// The company key material of Sealdesk: two key files next to its program file.
//
//   "TessBRRN.drv"  the company key (16 bytes) encrypted with RSAES-OAEP
//                   (SHA-1, MGF1-SHA-1, empty label): raw bytes, whole file
//   "TessDRUN.sys"  the RSA private key that opens it: PEM text, PKCS #1
//                   ("RSA PRIVATE KEY") or unencrypted PKCS #8 ("PRIVATE KEY")
//
// The company key itself never lies on disk and is never kept between uses:
// every key digest and every file sealed or opened decrypts it again from the
// material, and the engine wipes it when that file is done.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr char kEncryptedKeyFileName[] = "TessBRRN.drv";
inline constexpr char kPrivateKeyFileName[] = "TessDRUN.sys";
inline constexpr std::size_t kCompanyKeyLength = 16;
// Key files are small; anything larger is not ours and is refused unread.
inline constexpr long long kMaxKeyFileSize = 1 << 20;

// `folder` followed by `name`, with the platform's separator between them when
// `folder` does not already end with one.
std::string KeyFilePath(const std::string& folder, const char* name);

// True when both key files in `folder` can be opened for binary reading.
bool KeyFilesPresentIn(const std::string& folder);

// Reads both files whole (zero bytes included) in blocks of 1,024 bytes.
// False, with both outputs empty, when either cannot be opened or read.
bool ReadCompanyKeyMaterial(const std::string& folder, std::vector<unsigned char>& encryptedKey,
                            std::string& privateKey);

// Decrypts the company key: RSAES (operate mode 0) with the private key, then
// normalised to 16 bytes (longer results keep their first 16, shorter ones get
// zero bytes at the end). Returns 0, or -1 after writing the library's failure
// to standard output.
int RecoverCompanyKey(std::vector<unsigned char>& key, const std::vector<unsigned char>& encryptedKey,
                      const std::string& privateKey);

// The running program's folder up to and including its last separator; empty
// when it cannot be told (ProgramFolderWin32.cpp, ProgramFolderPosix.cpp).
std::string ProgramFolder();
// Both key files present in the program's folder.
bool KeyFilesPresent();
