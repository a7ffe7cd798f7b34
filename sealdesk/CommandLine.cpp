#include "CommandLine.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (AsciiUpper(*a) != AsciiUpper(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

char** SplitCommandLine(const char* commandLine, int* argumentCount) {
  *argumentCount = 0;
  const std::size_t length = std::strlen(commandLine);
  // Every argument but an empty quoted one takes at least one byte and a
  // separator, an empty one two quotes: (L + 2) / 2 pointers and the closing
  // null always suffice, and L + 2 bytes hold every byte and terminator.
  const std::size_t pointerCount = (length + 2) / 2 + 1;
  void* block = std::malloc(pointerCount * sizeof(char*) + length + 2);
  if (block == nullptr) return nullptr;
  char** arguments = static_cast<char**>(block);
  char* out = reinterpret_cast<char*>(arguments + pointerCount);

  bool inQuotes = false;
  bool atStart = true;
  bool inArgument = false;
  int count = 0;
  for (const char* in = commandLine; *in != '\0'; ++in) {
    const char c = *in;
    if (inQuotes) {
      if (c == '"') {
        inQuotes = false;
      } else {
        *out++ = c;
      }
    } else if (IsSeparator(c)) {
      if (inArgument) *out++ = '\0';
      atStart = true;
      inArgument = false;
    } else {
      if (atStart) {
        arguments[count++] = out;
        atStart = false;
      }
      if (c == '"') {
        inQuotes = true;
      } else {
        *out++ = c;
      }
      inArgument = true;
    }
  }
  *out = '\0';
  arguments[count] = nullptr;
  *argumentCount = count;
  return arguments;
}

std::optional<StartOptions> ReadStartOptions(int argumentCount, char* const* arguments) {
  if (argumentCount < 2 || arguments == nullptr) return std::nullopt;
  static const struct {
    const char* option;
    SealMode mode;
  } kOptions[] = {{"/C", SealMode::Encrypt}, {"/D", SealMode::Decrypt}, {"/E", SealMode::SelfDecrypt}};
  for (const auto& entry : kOptions) {
    if (EqualsIgnoringCase(arguments[1], entry.option)) return StartOptions{entry.mode, argumentCount >= 3};
  }
  return std::nullopt;
}
