#include <windows.h>

#include <io.h>

#include <cstdio>

#include "TerminalDevice.h"

bool InputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

bool ErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

bool ReadHiddenLine(const char* prompt, std::string& line) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  const bool changed = GetConsoleMode(input, &saved) && SetConsoleMode(input, saved & ~ENABLE_ECHO_INPUT);
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  const bool read = ReadLine(line);
  if (changed) SetConsoleMode(input, saved);
  return read;
}
