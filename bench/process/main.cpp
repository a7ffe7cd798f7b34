// Runs Sealdesk's file processing job (encrypt, then decrypt) on many small
// files and on one large file, and a plain CopyFileA loop over the same files
// before, between and after them in the same run; prints the times, their
// ratios and the peak memory. The job runs as the progress dialog runs it,
// only with a user that shows nothing and a cancel that never comes.
//
//   process_bench --keys DIR [--files 5000] [--kib 4] [--mib 1024] [--folder DIR]
//
// DIR holds key files (for example those keytool makes). The files live in
// --folder (default: TEMP) and are removed at the end.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "CancelControl.h"
#include "JobUser.h"
#include "ProcessJob.h"

namespace {

// Answers No, shows nothing; remembers whether anything was shown.
class CQuietJobUser final : public IJobUser {
 public:
  void* OwnerWindow() const override { return nullptr; }
  bool AskYesNo(unsigned, unsigned, const char*) override { return false; }
  void ShowMessage(unsigned textId, unsigned, const char*, JobMessageIcon) override { lastMessage = textId; }
  unsigned lastMessage = 0;
};

// The copies stay until the end, like every other result: deleting them right
// before the next timed step would charge that step with the clean-up.
double CopyLoop(const std::string& from, const std::string& to, const std::vector<std::string>& names) {
  CreateDirectoryA(to.c_str(), nullptr);
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& name : names)
    if (!CopyFileA((from + name).c_str(), (to + name).c_str(), FALSE)) return -1;
  return Seconds(start);
}

double RunJob(SealMode mode, const std::string& keys, const std::string& source, const std::string& name,
              const std::string& destination) {
  ProcessJobRequest request;
  request.mode = mode;
  request.sourceFolder = source;
  request.selectedNames = {name};
  request.destinationFolder = destination;
  request.keyFolder = keys;
  CQuietJobUser user;
  CNeverCancelled cancel;
  CreateDirectoryA(destination.c_str(), nullptr);
  const auto start = std::chrono::steady_clock::now();
  const CProcessJob::End end = CProcessJob(user, cancel, request).Run();
  const double seconds = Seconds(start);
  return end == CProcessJob::End::Done ? seconds : -1;
}

void DeleteTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        DeleteTree(folder + name + "\\");
      else
        DeleteFileA((folder + name).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

struct Case {
  const char* what;
  std::string folderName;           // the one selected name: a folder of files
  std::vector<std::string> names;   // its files
};

// Copy, encrypt, copy, decrypt, copy; each job against the mean of the copies around it.
bool RunCase(const Case& c, const std::string& root, const std::string& keys) {
  const std::string plain = root + "plain\\", sealed = root + "sealed-" + c.folderName + "\\",
                    opened = root + "opened-" + c.folderName + "\\";
  const std::string from = plain + c.folderName + "\\";
  const double copy1 = CopyLoop(from, root + c.folderName + "-copy1\\", c.names);
  const double encrypt = RunJob(SealMode::Encrypt, keys, plain, c.folderName, sealed);
  const double copy2 = CopyLoop(from, root + c.folderName + "-copy2\\", c.names);
  const double decrypt = RunJob(SealMode::Decrypt, keys, sealed, c.folderName, opened);
  const double copy3 = CopyLoop(from, root + c.folderName + "-copy3\\", c.names);
  bool same = true;
  for (const std::string& name : c.names) same = same && SameFiles(from + name, opened + c.folderName + "\\" + name);
  if (copy1 < 0 || copy2 < 0 || copy3 < 0 || encrypt < 0 || decrypt < 0 || !same) {
    std::fprintf(stderr, "%s failed: copies %.2f %.2f %.2f, encrypt %.2f, decrypt %.2f, round trip %d\n", c.what,
                 copy1, copy2, copy3, encrypt, decrypt, same);
    return false;
  }
  std::printf("%s\n", c.what);
  std::printf("  copy loop %.2f, %.2f, %.2f s (before encrypting, between, after decrypting)\n", copy1, copy2, copy3);
  std::printf("  encrypt   %.2f s  ratio %.2f\n", encrypt, encrypt / ((copy1 + copy2) / 2));
  std::printf("  decrypt   %.2f s  ratio %.2f\n", decrypt, decrypt / ((copy2 + copy3) / 2));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string keys, folder;
  unsigned long long files = 5000, kib = 4, mib = 1024;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--keys") keys = argv[i + 1];
    else if (option == "--files") files = std::strtoull(argv[i + 1], nullptr, 10);
    else if (option == "--kib") kib = std::strtoull(argv[i + 1], nullptr, 10);
    else if (option == "--mib") mib = std::strtoull(argv[i + 1], nullptr, 10);
    else if (option == "--folder") folder = argv[i + 1];
  }
  if (keys.empty() || files == 0 || mib == 0) {
    std::fprintf(stderr, "usage: process_bench --keys DIR [--files 5000] [--kib 4] [--mib 1024] [--folder DIR]\n");
    return 2;
  }
  if (folder.empty()) {
    char temp[MAX_PATH] = {};
    GetEnvironmentVariableA("TEMP", temp, sizeof temp);
    folder = temp;
  }
  // The job works with absolute paths only.
  char full[MAX_PATH] = {};
  GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
  folder = full;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  const std::string root = folder + "process-bench-" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA((root + "plain\\").c_str(), nullptr);

  Case small{"", "small", {}}, large{"", "large", {"data.bin"}};
  const std::string smallText = std::to_string(files) + " files of " + std::to_string(kib) + " KiB";
  const std::string largeText = "one file of " + std::to_string(mib) + " MiB";
  small.what = smallText.c_str();
  large.what = largeText.c_str();
  unsigned long long seed = 88172645463325252ull;
  bool ok = CreateDirectoryA((root + "plain\\small\\").c_str(), nullptr) &&
            CreateDirectoryA((root + "plain\\large\\").c_str(), nullptr);
  for (unsigned long long i = 0; i < files && ok; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%06llu.bin", i);
    small.names.push_back(name);
    ok = WriteRandomFile(root + "plain\\small\\" + name, kib * 1024, seed);
  }
  ok = ok && WriteRandomFile(root + "plain\\large\\data.bin", mib << 20, seed);
  if (!ok) {
    std::fprintf(stderr, "cannot write the files under %s\n", root.c_str());
    DeleteTree(root);
    return 1;
  }

  ok = RunCase(small, root, keys) && RunCase(large, root, keys);
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  std::printf("peak working set %.1f MB, peak private bytes %.1f MB\n", memory.PeakWorkingSetSize / 1e6,
              memory.PeakPagefileUsage / 1e6);
  DeleteTree(root);
  return ok ? 0 : 1;
}
