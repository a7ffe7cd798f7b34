// Sealdesk's start-up pieces against the real Win32 calls: the policy section,
// this machine's drives and the string table.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstring>
#include <string>

#include "DriveClassification.h"
#include "ResidentPolicy.h"
#include "ResidentPolicyRecord.h"
#include "resource.h"

namespace {

// A section named like the resident manager's, alive for the test's scope.
class CTestSection {
 public:
  explicit CTestSection(DWORD size) {
    handle_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, ResidentPolicy::kSectionName);
    EXPECT_NE(handle_, nullptr);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "another section is alive";
  }
  ~CTestSection() { CloseHandle(handle_); }
  CTestSection(const CTestSection&) = delete;
  CTestSection& operator=(const CTestSection&) = delete;

  void Write(const unsigned char* bytes, std::size_t size) {
    void* view = MapViewOfFile(handle_, FILE_MAP_WRITE, 0, 0, size);
    ASSERT_NE(view, nullptr);
    std::memcpy(view, bytes, size);
    UnmapViewOfFile(view);
  }

 private:
  HANDLE handle_;
};

using Record = std::array<unsigned char, 92>;

Record PolicyByLetters(std::uint32_t valid) {
  Record record{};
  record[ResidentPolicy::PolicyValid] = static_cast<unsigned char>(valid);
  record[ResidentPolicy::SelfDecryptAllowed] = 1;
  record[ResidentPolicy::PlainSideLetters + ('E' - 'A')] = 1;
  record[ResidentPolicy::PlainSideLetters + ('F' - 'A')] = 2;
  record[ResidentPolicy::SealedSideNetwork] = 1;
  return record;
}

char SystemDriveLetter() {
  char system[MAX_PATH] = {};
  EXPECT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
  return (system[0] >= 'a' && system[0] <= 'z') ? static_cast<char>(system[0] - 'a' + 'A') : system[0];
}

TEST(ResidentPolicySection, AbsentSectionGivesNothing) {
  ResidentPolicyGrants policy;
  policy.plainSideDrives = 1;
  policy.selfDecryptAllowed = true;
  EXPECT_EQ(ReadResidentPolicy(policy), 0);
  EXPECT_EQ(policy.plainSideDrives, 0u);
  EXPECT_FALSE(policy.selfDecryptAllowed);
}

TEST(ResidentPolicySection, ReadsTheRecordOfAnotherWriter) {
  CTestSection section(4096);
  const Record record = PolicyByLetters(1);
  section.Write(record.data(), record.size());
  ResidentPolicyGrants policy;
  EXPECT_EQ(ReadResidentPolicy(policy), 1);
  EXPECT_EQ(policy.plainSideDrives, 1u << ('E' - 'A'));
  EXPECT_TRUE(policy.selfDecryptAllowed);
  EXPECT_FALSE(policy.plaintextCopyAllowed);
  EXPECT_TRUE(policy.sealedSideNetwork);
  EXPECT_EQ(policy.sealedSideDrives, 0u);
}

TEST(ResidentPolicySection, RecordWithoutValidPolicyGivesNothing) {
  CTestSection section(92);
  const Record record = PolicyByLetters(0);
  section.Write(record.data(), record.size());
  ResidentPolicyGrants policy;
  EXPECT_EQ(ReadResidentPolicy(policy), 0);
  EXPECT_EQ(policy.plainSideDrives, 0u);
  EXPECT_FALSE(policy.selfDecryptAllowed || policy.sealedSideNetwork);
}

TEST(ResidentPolicySection, SideByKindSeesTheSystemDrive) {
  CTestSection section(92);
  Record record{};
  record[ResidentPolicy::PolicyValid] = 1;
  record[ResidentPolicy::PlainSideByKind] = 1;
  record[ResidentPolicy::PlainSideKindMask] = DriveKindSystem;
  section.Write(record.data(), record.size());
  ResidentPolicyGrants policy;
  EXPECT_EQ(ReadResidentPolicy(policy), 1);
  EXPECT_EQ(policy.plainSideDrives, 1u << (SystemDriveLetter() - 'A'));
}

TEST(DriveClassificationWin32, SystemDriveAndLettersWithoutDrive) {
  const char systemDrive[2] = {SystemDriveLetter(), '\0'};
  EXPECT_TRUE(IsSystemDrive(systemDrive));
  EXPECT_EQ(ClassifyDrive(systemDrive), DriveKindSystem);

  const DWORD present = GetLogicalDrives();
  for (int n = 0; n < 26; ++n) {
    if (present & (1u << n)) continue;
    const char drive[2] = {static_cast<char>('A' + n), '\0'};
    EXPECT_EQ(ClassifyDrive(drive), DriveKindRemovable) << drive;
    EXPECT_FALSE(IsFloppyDrive(drive)) << drive;
    EXPECT_FALSE(IsUsbDrive(drive)) << drive;
  }
}

std::wstring LoadWide(UINT id) {
  const wchar_t* text = nullptr;
  const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<wchar_t*>(&text), 0);
  return length > 0 ? std::wstring(text, length) : std::wstring();
}

TEST(SealdeskStrings, StartUpAndMainWindowTexts) {
  const struct {
    UINT id;
    const wchar_t* text;
  } cases[] = {
      {IDS_VERSION_MENU_ITEM, L"SEALDESK のﾊﾞｰｼﾞｮﾝ情報(&A)..."},
      {IDS_NOT_STARTED_BY_PRODUCT, L"このプログラムは直接起動できません。"},
      {IDS_NO_SELF_DECRYPT_RIGHT, L"自己復号型式暗号ファイルを作成する権限がありません。"},
      {IDS_NO_ENCRYPT_SOURCE,
       L"ファイル/フォルダが選択されていません。暗号化元のファイル/フォルダを選択してください。"},
      {IDS_NO_DECRYPT_SOURCE,
       L"ファイル/フォルダが選択されていません。復号化元のファイル/フォルダを選択してください。"},
      {IDS_NO_SELF_DECRYPT_SOURCE,
       L"ファイル/フォルダが選択されていません。暗号化元のファイル/フォルダを選択してください。"},
      {IDS_NO_SELF_DECRYPT_NAME, L"自己復号型暗号ファイルのファイル名を入力してください。"},
      {IDS_BAD_PASSWORD_LENGTH, L"自己復号型式暗号ファイルのパスワードを入力してください。（1～64文字）"},
      {IDS_NO_RESIDENT_MANAGER, L"常駐プログラムが起動していないため、このプログラムを実行できません。"},
      {IDS_BAD_NAME_CHARACTERS, L"ファイル名に次の文字を使用することはできません。\n\\ / : , ; * ? \" < > | ."},
      {IDS_CAPTION, L"Tessaly"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoadWide(c.id), c.text) << "string " << c.id;
  }
  EXPECT_EQ(IDS_NO_RESIDENT_MANAGER, 115);
  EXPECT_EQ(IDS_NOT_STARTED_BY_PRODUCT, 105);
  EXPECT_EQ(IDS_VERSION_MENU_ITEM, 101);
  EXPECT_EQ(IDS_NO_SELF_DECRYPT_RIGHT, 106);
  EXPECT_EQ(IDS_BAD_NAME_CHARACTERS, 126);
}

// Code page 932 as Sealdesk's message boxes get it.
TEST(SealdeskStrings, AnsiTextIsCodePage932) {
  char text[256] = {};
  ASSERT_GT(LoadStringA(GetModuleHandleW(nullptr), IDS_BAD_PASSWORD_LENGTH, text, sizeof(text)), 0);
  const char* tail = std::strstr(text,
                                 "\x81\x69"
                                 "1\x81\x60"
                                 "64");  // （1～64
  EXPECT_NE(tail, nullptr) << "ACP " << GetACP();
}

}  // namespace
