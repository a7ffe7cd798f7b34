#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "TerminalDevice.h"

bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

bool ErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

bool ReadHiddenLine(const char* prompt, std::string& line) {
  termios saved{};
  const bool changed = tcgetattr(STDIN_FILENO, &saved) == 0 && [&saved] {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    return tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
  }();
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  const bool read = ReadLine(line);
  if (changed) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return read;
}
