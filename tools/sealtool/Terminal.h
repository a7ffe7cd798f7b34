// The native tool's conversation with a person at a terminal: the password
// prompt, the overwrite question and the progress bar.
#pragma once

#include <string>

#include "ToolCommon.h"

// The password of --password, of one line of standard input (--password-stdin),
// or typed at the terminal without echo. False, after saying why, when there
// is none.
bool ObtainPassword(const ToolOptions& options, std::string& password);

enum class OverwriteAnswer { Yes, No, All, None };
// Asks on standard error and reads a line of standard input; the end of the
// input answers No.
OverwriteAnswer AskOverwrite(const std::string& path);

// A bar on standard error, drawn only when it is a terminal and --quiet is
// not given; with --verbose, one line per file on standard output instead.
class CProgress {
 public:
  CProgress(const ToolOptions& options, std::size_t total);
  ~CProgress();
  CProgress(const CProgress&) = delete;
  CProgress& operator=(const CProgress&) = delete;

  void Step(const std::string& name);

 private:
  void Draw() const;

  bool m_bar = false;
  bool m_verbose = false;
  std::size_t m_total;
  std::size_t m_done = 0;
};
