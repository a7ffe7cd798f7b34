// What the native sealtool's commands share: the parsed command line, the
// exit codes (the same numbers as the Windows tool) and the way errors are
// written.
#pragma once

#include <string>
#include <vector>

enum ExitCode : int {
  kExitOk = 0,
  kExitFailed = 1,
  kExitUsage = 2,
  kExitWrongPassword = 3,
  kExitNotOverwritten = 4,
};

struct ToolOptions {
  std::string command;
  std::vector<std::string> files;  // operands: sources, or the program to unpack / make
  std::string keys;                // --keys DIR
  std::string to;                  // --to DIR
  std::string password;            // --password P
  std::string unsealer;            // --unsealer EXE (pack)
  std::string from;                // --from FOLDER (pack): the operands are names in it
  std::vector<unsigned char> salt; // --test-salt HEX (pack, not in the help): 16 bytes instead of random ones
  bool passwordGiven = false;
  bool passwordStdin = false;
  bool overwrite = false;
  bool skip = false;
  bool quiet = false;
  bool verbose = false;
};

// "sealtool: " followed by the text, on standard error.
void PrintError(const std::string& text);
// "sealtool: PATH: REASON", REASON being strerror(error).
void PrintSystemError(const std::string& path, int error);

int RunSealOrOpen(const ToolOptions& options);
int RunUnpack(const ToolOptions& options);
int RunPack(const ToolOptions& options);
