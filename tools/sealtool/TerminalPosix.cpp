#include <termios.h>
#include <unistd.h>

#include "TerminalDevice.h"

bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

bool ErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

bool ReadHiddenLine(std::string& line) {
  termios saved{};
  const bool changed = tcgetattr(STDIN_FILENO, &saved) == 0 && [&saved] {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    return tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }();
  const bool read = ReadLine(line);
  if (changed) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return read;
}
