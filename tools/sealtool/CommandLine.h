// sealtool's command line, the same on every platform: the commands, their
// options, their help texts and the checks of what was given.
#pragma once

#include <string>

#include "ToolCommon.h"

enum class ParseOutcome { Run, Help, Usage };

// Fills `options` from argv. Help: the help text is in `text` (for standard
// output, exit 0); Usage: the complaint and the usage are in `text` (for
// standard error, exit 2).
ParseOutcome ParseCommandLine(int argc, char** argv, ToolOptions& options, std::string& text);

// ParseCommandLine for a main: true when the command is to run; otherwise the
// help (standard output) or the usage (standard error) is printed and
// `exitCode` says how the program ends.
bool ParseOrExplain(int argc, char** argv, ToolOptions& options, int& exitCode);
