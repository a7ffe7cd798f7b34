#include "ConsoleJobUser.h"

#include <cstdio>

#include "Resources.h"

bool CConsoleJobUser::AskYesNo(unsigned textId, unsigned captionId, const char* suffix) {
  std::fprintf(stderr, "%s: %s%s [y/n] ", LoadResString(captionId).c_str(), LoadResString(textId).c_str(),
               suffix ? suffix : "");
  if (m_answers != Answers::Ask) {
    const bool yes = m_answers == Answers::AlwaysYes;
    std::fprintf(stderr, "%s\n", yes ? "y" : "n");
    return yes;
  }
  std::fflush(stderr);
  char line[64];
  if (!std::fgets(line, sizeof line, stdin)) return false;  // no answer is No
  return line[0] == 'y' || line[0] == 'Y';
}

void CConsoleJobUser::ShowMessage(unsigned textId, unsigned captionId, const char* suffix, JobMessageIcon) {
  std::fprintf(stderr, "%s: %s%s\n", LoadResString(captionId).c_str(), LoadResString(textId).c_str(),
               suffix ? suffix : "");
}
