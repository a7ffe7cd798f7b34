// What the terminal conversation needs from the platform.
#pragma once

#include <string>

bool InputIsTerminal();
bool ErrorIsTerminal();
// One line of standard input without its line end; false at the end of the input.
bool ReadLine(std::string& line);
// One line typed at the terminal with echo off; the terminal is left as it was found.
bool ReadHiddenLine(std::string& line);
