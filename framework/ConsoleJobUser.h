// The job-to-user interface on a console: messages and questions on standard
// error with the texts of the running program's string table (code page text).
#pragma once

#include "JobUser.h"

class CConsoleJobUser : public IJobUser {
 public:
  // How questions are answered: asked on the console, or always the same.
  enum class Answers { Ask, AlwaysYes, AlwaysNo };

  explicit CConsoleJobUser(Answers answers = Answers::Ask) : m_answers(answers) {}

  void* OwnerWindow() const override { return nullptr; }
  bool AskYesNo(unsigned textId, unsigned captionId, const char* suffix = nullptr) override;
  void ShowMessage(unsigned textId, unsigned captionId, const char* suffix = nullptr,
                   JobMessageIcon icon = JobMessageIcon::None) override;

 private:
  Answers m_answers;
};
