// Sealdesk's command line: the whole command-line string split into arguments,
// and the mode option that the launching component passes as argument 1.
//   Sealdesk /C|/D|/E [folder [name ...]]
#pragma once

#include <optional>

#include "SealMode.h"

// Splits a command line into a null-terminated argument vector. Arguments are
// separated by blanks, tabs, carriage returns and line feeds; double quotes open
// and close stretches in which separators are ordinary bytes, and are dropped.
// There is no escape character: a backslash is an ordinary byte, so a quoted
// folder keeps its final backslash. Splitting is by byte, so the second byte of
// a double-byte character is never taken for a separator or a quote.
//
// The pointers and the characters share one block from std::malloc, which the
// caller releases with std::free (Sealdesk keeps it until the process ends).
// Returns nullptr when the block cannot be allocated.
char** SplitCommandLine(const char* commandLine, int* argumentCount);

// What the options ask Sealdesk to do.
struct StartOptions {
  SealMode mode;
  bool preset;  // a folder (and perhaps names to select in it) follows the option
};

// Reads argument 1 ("/C", "/D" or "/E", in any case). Nothing when it is missing
// or anything else: Sealdesk then refuses to start.
std::optional<StartOptions> ReadStartOptions(int argumentCount, char* const* arguments);
