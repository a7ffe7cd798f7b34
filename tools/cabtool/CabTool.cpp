// cabtool: creates, unpacks and lists cabinets with the product's own cabinet
// code (for people, oracle tests and benchmarks).
//
//   cabtool create [-j THREADS] [-l LEVEL] [--verbose] OUT.cab FILE...   names are stored as given, "/" as "\"
//   cabtool extract CAB DIR
//   cabtool list CAB
//
// Exit status: 0 done, 1 failed (the message names the file and the cause),
// 2 usage (--help prints it on standard output and exits 0).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CabinetReader.h"
#include "CabinetWriter.h"

namespace {

constexpr char kUsage[] =
    "usage: cabtool create [-j THREADS] [-l LEVEL] [--verbose] OUT.cab FILE...\n"
    "       cabtool extract CAB DIR\n"
    "       cabtool list CAB\n"
    "LEVEL: deflate level 0 to 9 (default 6); THREADS: 0 (one per processor) or more.\n"
    "Exit status: 0 done, 1 failed, 2 usage.\n";

int Usage(const char* complaint = nullptr) {
  if (complaint) std::fprintf(stderr, "cabtool: %s\n", complaint);
  std::fputs(kUsage, stderr);
  return 2;
}

// A whole non-negative number no larger than `limit`.
bool ParseNumber(const char* text, long limit, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && errno == 0 && value >= 0 && value <= limit;
}

// Why `path` cannot be added, when that can be told before the writer tries.
std::string SourceProblem(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "is a folder; give the files in it";
  if (std::FILE* file = std::fopen(path, "rb")) {
    std::fclose(file);
    return {};
  }
  return std::strerror(errno);
}

int Create(int argc, char** argv) {
  CabinetWriterOptions options;
  bool verbose = false;
  int i = 0;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    long value = 0;
    if (std::strcmp(argv[i], "--verbose") == 0) {
      verbose = true;
    } else if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 1024, value)) return Usage("-j takes a number of threads from 0 to 1024");
      options.threads = static_cast<unsigned>(value);
    } else if (std::strcmp(argv[i], "-l") == 0 && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 9, value)) return Usage("-l takes a deflate level from 0 to 9");
      options.level = static_cast<int>(value);
    } else {
      return Usage((std::string("create: unknown option ") + argv[i]).c_str());
    }
  }
  if (argc - i < 2) return Usage("create: give the cabinet and at least one file");
  const char* cabinet = argv[i];
  // Every source is looked at first: a missing one leaves no cabinet behind.
  for (int j = i + 1; j < argc; ++j) {
    if (const std::string problem = SourceProblem(argv[j]); !problem.empty()) {
      std::fprintf(stderr, "cabtool: %s: %s\n", argv[j], problem.c_str());
      return 1;
    }
  }
  CabinetWriter* writer = nullptr;
  errno = 0;
  if (!CreateCabinetWith(options, cabinet, &writer)) {
    std::fprintf(stderr, "cabtool: cannot create %s: %s\n", cabinet, errno ? std::strerror(errno) : "failed");
    return 1;
  }
  for (++i; i < argc; ++i) {
    std::string name = argv[i];
    for (char& c : name) c = c == '/' ? '\\' : c;
    errno = 0;
    if (!AddFile(name.c_str(), writer)) {  // releases the writer
      std::fprintf(stderr, "cabtool: cannot add %s to %s: %s\n", argv[i], cabinet,
                   errno ? std::strerror(errno) : "the cabinet cannot be written (check the free disk space)");
      return 1;
    }
    if (verbose) std::printf("%s\n", argv[i]);
  }
  if (!FinishCabinet(writer)) {
    std::fprintf(stderr, "cabtool: cannot write %s (check the free disk space)\n", cabinet);
    return 1;
  }
  return 0;
}

int Extract(const char* cabinet, const char* folder) {
  std::string out = folder;
#ifdef _WIN32
  if (out.empty() || (out.back() != '\\' && out.back() != '/')) out += '\\';
#else
  if (out.empty() || out.back() != '/') out += '/';
#endif
  const CabinetStatus status = ExtractCabinetWith(PlatformCabinetSystem(), out.c_str(), cabinet, nullptr, nullptr);
  if (status != CabinetStatus::Ok) {
    std::fprintf(stderr, "cabtool: %s: %s\n", cabinet, CabinetStatusText(status));
    return 1;
  }
  return 0;
}

int List(const char* cabinet) {
  CCabinetReader reader(PlatformCabinetSystem());
  const CabinetStatus status = reader.Open(cabinet);
  if (status != CabinetStatus::Ok) {
    std::fprintf(stderr, "cabtool: %s: %s\n", cabinet, CabinetStatusText(status));
    return 1;
  }
  for (const CabinetEntry& e : reader.Files()) {
    const unsigned d = e.info.dosDate, t = e.info.dosTime;
    std::printf("%10u  %04u-%02u-%02u %02u:%02u:%02u  %02x  %s\n", e.size, 1980 + (d >> 9), (d >> 5) & 15, d & 31,
                t >> 11, (t >> 5) & 63, (t & 31) * 2, e.info.attributes, e.name.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command");
  const std::string command = argv[1];
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (command == "create") return Create(argc - 2, argv + 2);
  if (command == "extract" && argc == 4) return Extract(argv[2], argv[3]);
  if (command == "list" && argc == 3) return List(argv[2]);
  return Usage(("unknown command or wrong arguments: " + command).c_str());
}
