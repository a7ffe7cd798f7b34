// Seals and opens one large file through Sealdesk's engine and copies it with
// CopyFileA before, between and after them in the same run; prints the times,
// their ratios and the peak memory.
//
//   engine_bench --keys DIR [--mib 1024] [--folder DIR] [--threads N]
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
#include "CipherFileEngine.h"

namespace {

// The copy stays until the end: deleting a large file right before the next
// timed step would charge that step with the file system's clean-up (on a
// volume mounted with discard, a gigabyte of trim).
double TimeCopy(const std::string& from, const std::string& to) {
  const auto start = std::chrono::steady_clock::now();
  const bool ok = CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
  const double seconds = Seconds(start);
  return ok ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string keys, folder;
  unsigned long long mib = 1024;
  int threads = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--keys") keys = argv[i + 1];
    else if (option == "--mib") mib = std::strtoull(argv[i + 1], nullptr, 10);
    else if (option == "--folder") folder = argv[i + 1];
    else if (option == "--threads") threads = std::atoi(argv[i + 1]);
  }
  if (keys.empty() || mib == 0) {
    std::fprintf(stderr, "usage: engine_bench --keys DIR [--mib 1024] [--folder DIR] [--threads N]\n");
    return 2;
  }
  if (folder.empty()) {
    char temp[MAX_PATH] = {};
    GetEnvironmentVariableA("TEMP", temp, sizeof temp);
    folder = temp;
  }
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  const std::string root = folder + "engine-bench-" + std::to_string(GetCurrentProcessId()) + "\\";
  const std::string sealedFolder = root + "sealed\\", openedFolder = root + "opened\\";
  CreateDirectoryA(root.c_str(), nullptr);
  const std::string source = root + "data.bin";
  unsigned long long seed = 88172645463325252ull;
  if (!WriteRandomFile(source, mib << 20, seed)) {
    std::fprintf(stderr, "cannot write %s\n", source.c_str());
    return 1;
  }

  ChunkLoopSettings settings;
  settings.transformThreads = threads >= 0 ? static_cast<unsigned>(threads) : DefaultTransformThreads();
  const double copy1 = TimeCopy(source, root + "copy1.bin");

  // No user: nothing is asked or shown, so no texts are needed.
  CCipherFileEngine sealer(nullptr, EngineTexts(), CCipherFileEngine::ModeEncrypt, CCipherFileEngine::AllowEncrypt,
                           CCipherFileEngine::OverwriteAll);
  sealer.SetChunkLoopSettings(settings);
  auto start = std::chrono::steady_clock::now();
  const bool sealed = sealer.LoadCompanyKeyMaterialFrom(keys) && sealer.ProcessFile(source, sealedFolder);
  const double seal = Seconds(start);

  // A copy between the two: each step is set against the copies just before
  // and after it, made with the disk and its cache in much the same state.
  const double copy2 = TimeCopy(source, root + "copy2.bin");

  CCipherFileEngine opener(nullptr, EngineTexts(), CCipherFileEngine::ModeDecrypt, CCipherFileEngine::AllowDecrypt,
                           CCipherFileEngine::OverwriteAll);
  opener.SetChunkLoopSettings(settings);
  start = std::chrono::steady_clock::now();
  const bool opened = opener.LoadCompanyKeyMaterialFrom(keys) && opener.ProcessFile(sealedFolder + "data.bin", openedFolder);
  const double open = Seconds(start);

  const double copy3 = TimeCopy(source, root + "copy3.bin");
  const bool same = opened && SameFiles(source, openedFolder + "data.bin");

  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);

  DeleteFileA((root + "copy1.bin").c_str());
  DeleteFileA((root + "copy2.bin").c_str());
  DeleteFileA((root + "copy3.bin").c_str());
  DeleteFileA((sealedFolder + "data.bin").c_str());
  DeleteFileA((openedFolder + "data.bin").c_str());
  DeleteFileA(source.c_str());
  RemoveDirectoryA(sealedFolder.c_str());
  RemoveDirectoryA(openedFolder.c_str());
  RemoveDirectoryA(root.c_str());

  if (!sealed || !opened || !same || copy1 < 0 || copy2 < 0 || copy3 < 0) {
    std::fprintf(stderr, "failed: sealed %d (status %d), opened %d (status %d), round trip %d\n", sealed,
                 sealer.GetStatus(), opened, opener.GetStatus(), same);
    return 1;
  }
  const double sealCopy = (copy1 + copy2) / 2, openCopy = (copy2 + copy3) / 2;
  const double fastest = std::min({copy1, copy2, copy3});
  std::printf("file %llu MiB, %u transform threads\n", mib, settings.transformThreads);
  std::printf("copy  %.2f, %.2f, %.2f s (before sealing, between, after opening)\n", copy1, copy2, copy3);
  std::printf("seal  %.2f s  ratio %.2f to the copies around it, %.2f to the fastest copy\n", seal, seal / sealCopy,
              seal / fastest);
  std::printf("open  %.2f s  ratio %.2f to the copies around it, %.2f to the fastest copy\n", open, open / openCopy,
              open / fastest);
  std::printf("peak working set %.1f MB, peak private bytes %.1f MB\n", memory.PeakWorkingSetSize / 1e6,
              memory.PeakPagefileUsage / 1e6);
  return 0;
}
