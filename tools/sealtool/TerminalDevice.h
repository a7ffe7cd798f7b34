// What the terminal conversation needs from the platform.
#pragma once

#include <string>

bool InputIsTerminal();
bool ErrorIsTerminal();
// One line of standard input without its line end; false at the end of the input.
bool ReadLine(std::string& line);
// Shows `prompt` on standard error once echo is off (so that nothing typed after
// it is echoed) and reads one line; the terminal is left as it was found.
bool ReadHiddenLine(const char* prompt, std::string& line);
