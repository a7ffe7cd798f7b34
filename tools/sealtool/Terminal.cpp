#include <cstdio>
#include <iostream>

#include "Terminal.h"
#include "TerminalDevice.h"

bool ReadLine(std::string& line) {
  line.clear();
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool ObtainPassword(const ToolOptions& options, std::string& password) {
  if (options.passwordGiven) {
    password = options.password;
  } else if (options.passwordStdin) {
    if (!ReadLine(password)) {
      PrintError("no password on standard input");
      return false;
    }
  } else if (InputIsTerminal()) {
    const bool read = ReadHiddenLine("Password: ", password);
    std::fputs("\n", stderr);
    if (!read) return false;
  } else {
    PrintError("no password: give --password P, --password-stdin, or run on a terminal");
    return false;
  }
  if (password.empty()) {
    PrintError("the password is empty");
    return false;
  }
  return true;
}

OverwriteAnswer AskOverwrite(const std::string& path) {
  std::fprintf(stderr, "%s exists. Overwrite? [y]es, [n]o, [a]ll, n[o]ne: ", path.c_str());
  std::fflush(stderr);
  std::string line;
  const bool read = ReadLine(line);
  if (!InputIsTerminal()) std::fputs("\n", stderr);  // the answer came from a pipe, not typed
  if (!read || line.empty()) return OverwriteAnswer::No;
  switch (line[0]) {
    case 'y': case 'Y': return OverwriteAnswer::Yes;
    case 'a': case 'A': return OverwriteAnswer::All;
    case 'o': case 'O': return OverwriteAnswer::None;
    default: return OverwriteAnswer::No;
  }
}

CProgress::CProgress(const ToolOptions& options, std::size_t total)
    : m_bar(!options.quiet && !options.verbose && ErrorIsTerminal()),
      m_verbose(options.verbose && !options.quiet),
      m_total(total) {
  if (m_bar) Draw();
}

CProgress::~CProgress() {
  if (m_bar) std::fputs("\r\033[K", stderr);
}

void CProgress::Step(const std::string& name) {
  ++m_done;
  if (m_verbose) std::printf("%s\n", name.c_str());
  if (m_bar) Draw();
}

void CProgress::Draw() const {
  constexpr std::size_t kWidth = 40;
  const std::size_t filled = m_total == 0 ? kWidth : kWidth * m_done / m_total;
  std::fprintf(stderr, "\r[%s%s] %zu/%zu", std::string(filled, '#').c_str(), std::string(kWidth - filled, ' ').c_str(),
               m_done, m_total);
  std::fflush(stderr);
}
