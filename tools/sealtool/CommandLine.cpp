#include "CommandLine.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct CommandHelp {
  const char* name;
  const char* usage;
  const char* options;  // the options besides --quiet, --verbose and --help
  const char* text;
};

constexpr CommandHelp kCommands[] = {
    {"seal", "sealtool seal [--keys DIR] [--overwrite | --skip] FILE... --to DIR", "--keys --to --overwrite --skip",
     "Seals each FILE with the company key into DIR, under its own name. Sealed and\n"
     "self-decrypting files are copied unchanged. The key files (TessDRUN.sys,\n"
     "TessBRRN.drv) are read from --keys DIR, or from the program's own folder.\n"
     "An existing file in DIR is asked about unless --overwrite or --skip is given.\n"},
    {"open", "sealtool open [--keys DIR] [--overwrite | --skip] FILE... --to DIR", "--keys --to --overwrite --skip",
     "Opens each sealed FILE with the company key into DIR, under its own name.\n"
     "Other files are copied unchanged. Key files and existing files as for seal.\n"},
    {"info", "sealtool info FILE...", "",
     "Tells for each FILE whether it is plain, sealed (with its key digest) or\n"
     "self-decrypting (with its container's fields).\n"},
    {"pack",
     "sealtool pack OUT.EXE [--password P | --password-stdin] [--unsealer EXE] [--overwrite] [--from FOLDER] "
     "FILE|FOLDER...",
     "--password --password-stdin --unsealer --overwrite --from --test-salt",
     "Packs the files (a folder's files by their path below it) into the\n"
     "self-decrypting program OUT.EXE, sealed with the password. With --from\n"
     "FOLDER the operands are names in FOLDER and every file keeps its path below\n"
     "FOLDER, as Sealdesk packs the names selected in a folder. The Unsealer\n"
     "program is --unsealer EXE, or Unsealer.EXE in the program's own folder\n"
     "or, installed, PREFIX/share/tessaly/Unsealer.EXE.\n"
     "Without a password option the password is asked for on the terminal.\n"},
    {"unpack", "sealtool unpack SFX [--password P | --password-stdin] [--to DIR] [--overwrite]",
     "--password --password-stdin --to --overwrite",
     "Unpacks the self-decrypting file SFX into DIR, or into the folder next to\n"
     "it named after it. An existing folder is only written into with --overwrite.\n"
     "Without a password option the password is asked for on the terminal.\n"},
};

constexpr char kCommon[] =
    "  --quiet      no progress and no summary\n"
    "  --verbose    one line per file\n"
    "  --help       this text\n"
    "Exit status: 0 done, 1 failed, 2 usage, 3 wrong password, 4 an existing file\n"
    "or folder was not overwritten.\n";

std::string AllUsages() {
  std::string text = "usage:";
  for (const CommandHelp& command : kCommands) text += std::string(" ") + command.usage + "\n      ";
  text.resize(text.size() - 6);
  return text + "Run 'sealtool COMMAND --help' for a command's details.\n";
}

const CommandHelp* FindCommand(const std::string& name) {
  for (const CommandHelp& command : kCommands)
    if (name == command.name) return &command;
  return nullptr;
}

bool Accepts(const CommandHelp& command, const std::string& option) {
  const std::string list = std::string(" ") + command.options + " ";
  return list.find(" " + option + " ") != std::string::npos;
}

ParseOutcome Complain(std::string& text, const std::string& complaint, const CommandHelp* command) {
  text = "sealtool: " + complaint + "\n" + (command ? std::string("usage: ") + command->usage + "\n" : AllUsages());
  return ParseOutcome::Usage;
}

// A fixed salt lets a test compare a packed file byte for byte with Sealdesk's.
bool ParseSalt(const std::string& hex, std::vector<unsigned char>& salt) {
  constexpr std::size_t kSaltLength = 16;
  if (hex.size() != 2 * kSaltLength) return false;
  salt.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const auto digit = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    salt.push_back(static_cast<unsigned char>(high * 16 + low));
  }
  return true;
}

}  // namespace

ParseOutcome ParseCommandLine(int argc, char** argv, ToolOptions& options, std::string& text) {
  if (argc < 2) return Complain(text, "no command", nullptr);
  options.command = argv[1];
  if (options.command == "--help" || options.command == "help") {
    text = AllUsages() + kCommon;
    return ParseOutcome::Help;
  }
  const CommandHelp* command = FindCommand(options.command);
  if (!command) return Complain(text, "unknown command '" + options.command + "'", nullptr);

  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool valued = argument == "--keys" || argument == "--to" || argument == "--password" ||
                        argument == "--unsealer" || argument == "--from" || argument == "--test-salt";
    if (argument == "--help") {
      text = std::string("usage: ") + command->usage + "\n\n" + command->text + "\n" + kCommon;
      return ParseOutcome::Help;
    } else if (argument == "--quiet") {
      options.quiet = true;
    } else if (argument == "--verbose") {
      options.verbose = true;
    } else if (argument.rfind("--", 0) == 0 && !Accepts(*command, argument)) {
      return Complain(text, options.command + ": unknown option " + argument, command);
    } else if (valued) {
      if (i + 1 >= argc) return Complain(text, options.command + ": " + argument + " needs a value", command);
      const std::string value = argv[++i];
      if (argument == "--keys") options.keys = value;
      else if (argument == "--to") options.to = value;
      else if (argument == "--unsealer") options.unsealer = value;
      else if (argument == "--from") options.from = value;
      else if (argument == "--test-salt") {
        if (!ParseSalt(value, options.salt))
          return Complain(text, options.command + ": --test-salt needs 32 hexadecimal digits", command);
      } else {
        options.password = value;
        options.passwordGiven = true;
      }
    } else if (argument == "--password-stdin") {
      options.passwordStdin = true;
    } else if (argument == "--overwrite") {
      options.overwrite = true;
    } else if (argument == "--skip") {
      options.skip = true;
    } else {
      options.files.push_back(argument);
    }
  }

  const std::string& name = options.command;
  if (options.overwrite && options.skip) return Complain(text, name + ": --overwrite and --skip exclude each other", command);
  if (options.passwordGiven && options.passwordStdin)
    return Complain(text, name + ": --password and --password-stdin exclude each other", command);
  if (options.files.empty()) return Complain(text, name + ": no file given", command);
  if ((name == "seal" || name == "open") && options.to.empty()) return Complain(text, name + ": no --to DIR", command);
  if (name == "unpack" && options.files.size() != 1) return Complain(text, "unpack: one SFX file only", command);
  if (name == "pack" && options.files.size() < 2) return Complain(text, "pack: no file or folder to pack", command);
  return ParseOutcome::Run;
}

bool ParseOrExplain(int argc, char** argv, ToolOptions& options, int& exitCode) {
  std::string text;
  switch (ParseCommandLine(argc, argv, options, text)) {
    case ParseOutcome::Help:
      std::fputs(text.c_str(), stdout);
      exitCode = kExitOk;
      return false;
    case ParseOutcome::Usage:
      std::fputs(text.c_str(), stderr);
      exitCode = kExitUsage;
      return false;
    case ParseOutcome::Run:
      break;
  }
  return true;
}
