// Helpers for the engine tests under Wine: a scripted user, a scratch folder
// that TEMP points into, and file helpers.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "JobUser.h"
#include "TempFolder.h"

using Bytes = std::vector<unsigned char>;

// Answers questions from a script and records everything it is asked or shown.
class CScriptedUser : public IJobUser {
 public:
  struct Event {
    bool question;
    unsigned textId, captionId;
    std::string suffix;
  };

  void* OwnerWindow() const override { return nullptr; }
  // A question beyond the script is a test failure, answered No.
  bool AskYesNo(unsigned textId, unsigned captionId, const char* suffix) override;
  void ShowMessage(unsigned textId, unsigned captionId, const char* suffix, JobMessageIcon icon) override;

  std::deque<bool> answers;
  std::vector<Event> events;
};

// A fresh folder with "src\" and "dst\" inside, TEMP pointing at its "tmp\"
// while it lives (so the work folder lands inside it); removed afterwards.
class CEngineScratch {
 public:
  CEngineScratch();
  ~CEngineScratch();
  CEngineScratch(const CEngineScratch&) = delete;
  CEngineScratch& operator=(const CEngineScratch&) = delete;

  std::string Root() const { return m_root; }               // ends with a backslash
  std::string Src(const std::string& name = "") const { return m_root + "src\\" + name; }
  std::string Dst(const std::string& name = "") const { return m_root + "dst\\" + name; }
  std::string WorkFolder() const { return m_root + "tmp\\TSV4TMP\\"; }
  // Names of the files in the work folder.
  std::vector<std::string> WorkFiles() const;

 private:
  TempFolder m_folder;
  std::string m_root;
  std::string m_savedTemp;
  bool m_hadTemp = false;
};

Bytes Text(const std::string& s);
Bytes RandomBytes(std::size_t n, unsigned seed);
std::string KeyFixture(const std::string& installation);  // folder, ending with a backslash
std::string OpensslDigest(const std::string& installation);
