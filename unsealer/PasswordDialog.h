// The main window: asks for the password of the self-decrypting file (template 102).
#pragma once

#include <string>

#include "Dialog.h"
#include "resource.h"

class CPasswordDialog : public CDialog {
 public:
  static constexpr const char* kSelfDecryptMutexName = "TSSelfDecryptMutex";

  CPasswordDialog();

  BEGIN_MSG_MAP(CPasswordDialog)
    MSG_WM_SYSCOMMAND(OnSysCommand)
    MSG_WM_PAINT(OnPaint)
    MSG_WM_QUERYDRAGICON(OnQueryDragIcon)
    COMMAND_ID_HANDLER(IDC_RUN, OnRun)
  END_MSG_MAP(CDialog)

 protected:
  BOOL OnInitDialog() override;
  // Enter presses the default button 1001, never the framework's OK.
  void OnOK() override { OnRun(); }

 private:
  bool OnSysCommand(UINT command);
  bool OnPaint();
  HICON OnQueryDragIcon() const { return m_icon; }
  void OnRun();
  // Runs the progress dialog with the job; comes back here after a wrong password.
  void RunUnsealJob(const std::string& password);
  // Shows the dialog again with the typed password selected, so that typing
  // replaces it.
  void ShowAgainForRetry();

  HICON m_icon;
  HICON m_smallIcon;
};
