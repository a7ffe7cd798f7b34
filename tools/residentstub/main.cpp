// residentstub: a stand-in for the product's resident manager, for tests and
// demonstrations. It holds the objects Sealdesk looks for at start-up (the
// mutex "TSCryptMutexObject", optionally the manager's registry key) and the
// policy section "TESSCOREENC" filled from a policy file, until the program it
// started ends or `residentstub stop` is run.
//
//   residentstub (--policy FILE | --no-section) [--no-mutex] [--manager-key] [--start COMMAND-LINE]
//   residentstub stop      ends the running stand-in
//   residentstub show      prints what Sealdesk would see
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DriveClassification.h"
#include "PolicyFile.h"
#include "ResidentPolicy.h"
#include "UniqueHandle.h"

namespace {

constexpr char kManagerMutex[] = "TSCryptMutexObject";
constexpr char kManagerKey[] = "SOFTWARE\\QRM\\Tessaly\\MainManager";
constexpr char kStopEvent[] = "TessalyResidentStubStop";

enum ExitStatus { kSucceeded = 0, kFailed = 1, kUsage = 2 };


int Usage() {
  std::fprintf(
      stderr,
      "usage: residentstub (--policy FILE | --no-section) [--no-mutex] [--manager-key] [--start COMMAND-LINE]\n"
      "       residentstub stop\n"
      "       residentstub show\n");
  return kUsage;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "residentstub: %s\n", message.c_str());
  return kFailed;
}

// The registry key and whichever of its parents this process created; those
// are removed again, deepest first, when it ends.
class CCreatedManagerKey {
 public:
  bool Create() {
    std::string path;
    std::istringstream parts(kManagerKey);
    std::string part;
    while (std::getline(parts, part, '\\')) {
      path += (path.empty() ? "" : "\\") + part;
      HKEY key = nullptr;
      DWORD disposition = 0;
      if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition) !=
          ERROR_SUCCESS) {
        return false;
      }
      RegCloseKey(key);
      if (disposition == REG_CREATED_NEW_KEY) created_.push_back(path);
    }
    return true;
  }
  ~CCreatedManagerKey() {
    for (auto path = created_.rbegin(); path != created_.rend(); ++path)
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, path->c_str());
  }

 private:
  std::vector<std::string> created_;
};

HANDLE g_stopEvent = nullptr;

// Ctrl+C and closing the console end the stand-in like `residentstub stop`,
// so that the registry key it created is still removed.
BOOL WINAPI OnConsoleControl(DWORD) {
  SetEvent(g_stopEvent);
  return TRUE;
}

struct RunOptions {
  std::string policyFile;
  bool section = true;
  bool mutex = true;
  bool managerKey = false;
  std::string startCommandLine;
};

int Run(const RunOptions& options) {
  // The policy is read before any object exists: a bad file leaves nothing behind.
  PolicyRecordBytes record{};
  if (options.section) {
    std::ifstream file(options.policyFile, std::ios::binary);
    if (!file) return Fail("cannot read the policy file " + options.policyFile);
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    if (!ParsePolicyFile(text.str(), record, error)) return Fail(options.policyFile + ": " + error);
  }

  CKernelHandle stopEvent(CreateEventA(nullptr, TRUE, FALSE, kStopEvent));
  if (!stopEvent) return Fail("cannot create the event " + std::string(kStopEvent));
  if (GetLastError() == ERROR_ALREADY_EXISTS) return Fail("another residentstub is running");
  g_stopEvent = stopEvent.Get();
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);

  CCreatedManagerKey managerKey;
  if (options.managerKey && !managerKey.Create()) return Fail("cannot create HKLM\\" + std::string(kManagerKey));

  CKernelHandle mutex;
  if (options.mutex) {
    mutex.Reset(CreateMutexA(nullptr, FALSE, kManagerMutex));
    if (!mutex) return Fail("cannot create the mutex " + std::string(kManagerMutex));
  }

  CKernelHandle section;
  if (options.section) {
    section.Reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, ResidentPolicy::kSize,
                                     ResidentPolicy::kSectionName));
    if (!section) return Fail("cannot create the section " + std::string(ResidentPolicy::kSectionName));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
      return Fail("the section " + std::string(ResidentPolicy::kSectionName) + " exists already");
    }
    void* view = MapViewOfFile(section.Get(), FILE_MAP_WRITE, 0, 0, record.size());
    if (view == nullptr) return Fail("cannot map the section");
    std::memcpy(view, record.data(), record.size());
    UnmapViewOfFile(view);
  }

  CKernelHandle program;
  if (!options.startCommandLine.empty()) {
    std::string commandLine = options.startCommandLine;  // CreateProcessA may write into it
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
      return Fail("cannot start " + options.startCommandLine + " (error " + std::to_string(GetLastError()) + ")");
    }
    CKernelHandle(process.hThread).Reset();
    program.Reset(process.hProcess);
    std::printf("residentstub: ready, started process %lu\n", process.dwProcessId);
  } else {
    std::printf("residentstub: ready\n");
  }
  std::fflush(stdout);

  const HANDLE waitFor[] = {stopEvent.Get(), program.Get()};
  const DWORD ended = WaitForMultipleObjects(program ? 2 : 1, waitFor, FALSE, INFINITE);
  if (ended == WAIT_OBJECT_0 + 1) {
    DWORD status = 0;
    GetExitCodeProcess(program.Get(), &status);
    std::printf("residentstub: the program ended with status %lu\n", status);
  } else {
    std::printf("residentstub: stopped\n");
  }
  std::fflush(stdout);
  return kSucceeded;
}

int Stop() {
  CKernelHandle event(OpenEventA(EVENT_MODIFY_STATE, FALSE, kStopEvent));
  if (!event) return Fail("no residentstub is running");
  SetEvent(event.Get());
  return kSucceeded;
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
  std::string text;
  char pair[3];
  for (std::size_t i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
    text += pair;
  }
  return text;
}

std::string Letters(std::uint32_t drives) {
  std::string text;
  for (int n = 0; n < 26; ++n) {
    if (drives & (1u << n)) text += static_cast<char>('A' + n);
  }
  return text.empty() ? "-" : text;
}

const char* KindName(DriveKind kind) {
  switch (kind) {
    case DriveKindSystem:
      return "System";
    case DriveKindFixed:
      return "Fixed";
    case DriveKindCdrom:
      return "Cdrom";
    case DriveKindFloppy:
      return "Floppy";
    case DriveKindRemovable:
      return "Removable";
    case DriveKindNetwork:
      return "Network";
  }
  return "?";
}

// What Sealdesk would find: the manager's objects, the raw record, the kind of
// every existing drive and the policy as Sealdesk decodes it.
int Show() {
  HKEY key = nullptr;
  const bool keyPresent = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kManagerKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
  if (keyPresent) RegCloseKey(key);
  std::printf("manager key: %s\n", keyPresent ? "present" : "absent");
  CKernelHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, kManagerMutex));
  std::printf("mutex %s: %s\n", kManagerMutex, mutex ? "present" : "absent");

  CKernelHandle section(OpenFileMappingA(FILE_MAP_READ, FALSE, ResidentPolicy::kSectionName));
  std::printf("section %s: %s\n", ResidentPolicy::kSectionName, section ? "present" : "absent");
  if (section) {
    if (const void* view = MapViewOfFile(section.Get(), FILE_MAP_READ, 0, 0, ResidentPolicy::kSize)) {
      std::printf("record: %s\n", Hex(static_cast<const unsigned char*>(view), ResidentPolicy::kSize).c_str());
      UnmapViewOfFile(view);
    }
  }

  std::string drives;
  const DWORD present = GetLogicalDrives();
  for (int n = 0; n < 26; ++n) {
    if (!(present & (1u << n))) continue;
    const char drive[2] = {static_cast<char>('A' + n), '\0'};
    drives += std::string(drives.empty() ? "" : " ") + drive + "=" + KindName(ClassifyDrive(drive));
  }
  std::printf("drives: %s\n", drives.c_str());

  ResidentPolicyGrants policy;
  const int valid = ReadResidentPolicy(policy);
  std::printf(
      "policy: valid=%d plain=%s plain-network=%d sealed=%s sealed-network=%d self-decrypt=%d plaintext-copy=%d\n",
      valid, Letters(policy.plainSideDrives).c_str(), policy.plainSideNetwork, Letters(policy.sealedSideDrives).c_str(),
      policy.sealedSideNetwork, policy.selfDecryptAllowed, policy.plaintextCopyAllowed);
  return kSucceeded;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "stop") return Stop();
  if (argc == 2 && std::string(argv[1]) == "show") return Show();
  RunOptions options;
  bool policyGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--policy" && hasValue) {
      options.policyFile = argv[++i];
      policyGiven = true;
    } else if (option == "--no-section") {
      options.section = false;
    } else if (option == "--no-mutex") {
      options.mutex = false;
    } else if (option == "--manager-key") {
      options.managerKey = true;
    } else if (option == "--start" && hasValue) {
      options.startCommandLine = argv[++i];
    } else {
      return Usage();
    }
  }
  if (policyGiven == !options.section) return Usage();  // exactly one of --policy and --no-section
  return Run(options);
}
