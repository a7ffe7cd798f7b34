// Nothing may unwind through Win32: window procedures, subclass procedures and
// thread entries run their C++ body through CallGuarded, which reports an
// escaped exception to the debugger output and hands back a safe result.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

// Exit code of a worker thread whose job let an exception escape.
constexpr unsigned kEscapedExceptionExitCode = 0xE0000001u;

inline void ReportEscapedException(const char* where, const char* what) noexcept {
  try {
    const std::string text = std::string("Tessaly: exception escaped from ") + where + ": " + what + "\n";
    OutputDebugStringA(text.c_str());
  } catch (...) {
    OutputDebugStringA("Tessaly: exception escaped\n");
  }
}

// Returns body(), or `fallback` when body throws.
template <class Result, class Body>
Result CallGuarded(const char* where, Result fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& error) {
    ReportEscapedException(where, error.what());
  } catch (...) {
    ReportEscapedException(where, "unknown exception");
  }
  return fallback;
}
