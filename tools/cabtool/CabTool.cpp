// cabtool: creates, unpacks and lists cabinets with the product's own cabinet
// code (for people, oracle tests and benchmarks).
//
//   cabtool create [-j THREADS] [-l LEVEL] OUT.cab FILE...   names are stored as given, "/" as "\"
//   cabtool extract CAB DIR
//   cabtool list CAB
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CabinetReader.h"
#include "CabinetWriter.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: cabtool create [-j THREADS] [-l LEVEL] OUT.cab FILE...\n"
               "       cabtool extract CAB DIR\n"
               "       cabtool list CAB\n");
  return 2;
}

int Create(int argc, char** argv) {
  CabinetWriterOptions options;
  int i = 0;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (std::strcmp(argv[i], "-j") == 0) {
      options.threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
    } else if (std::strcmp(argv[i], "-l") == 0) {
      options.level = std::atoi(argv[i + 1]);
    } else {
      return Usage();
    }
  }
  if (argc - i < 2) return Usage();
  CabinetWriter* writer = nullptr;
  if (!CreateCabinetWith(options, argv[i], &writer)) {
    std::fprintf(stderr, "cabtool: cannot create %s\n", argv[i]);
    return 1;
  }
  for (++i; i < argc; ++i) {
    std::string name = argv[i];
    for (char& c : name) c = c == '/' ? '\\' : c;
    if (!AddFile(name.c_str(), writer)) {
      std::fprintf(stderr, "cabtool: cannot add %s\n", argv[i]);
      return 1;
    }
  }
  if (!FinishCabinet(writer)) {
    std::fprintf(stderr, "cabtool: cannot write the cabinet\n");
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
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "create") return Create(argc - 2, argv + 2);
  if (command == "extract" && argc == 4) return Extract(argv[2], argv[3]);
  if (command == "list" && argc == 3) return List(argv[2]);
  return Usage();
}
