#include <limits.h>
#include <unistd.h>

#include "CompanyKeyMaterial.h"

std::string ProgramFolder() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return std::string();
  const std::string program(path, static_cast<std::size_t>(length));
  const std::size_t last = program.rfind('/');
  return last == std::string::npos ? std::string() : program.substr(0, last + 1);
}
