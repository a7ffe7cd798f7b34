// The progress dialog (template 130) in which the unseal job runs.
#pragma once

#include <string>

#include "Dialog.h"
#include "DialogJobUser.h"
#include "ExtractThread.h"
#include "resource.h"

class CUnsealProgressDialog : public CDialog {
 public:
  explicit CUnsealProgressDialog(std::string password) : CDialog(IDD_PROGRESS), m_worker(std::move(password)) {}
  // The worker's thread ends right after it closed the dialog; wait for that.
  ~CUnsealProgressDialog() override;

  bool WrongPassword() const { return m_worker.WrongPassword != 0; }

  BEGIN_MSG_MAP(CUnsealProgressDialog)
    MESSAGE_HANDLER(kJobRequestMessage, OnJobRequest)
  END_MSG_MAP(CDialog)

 protected:
  BOOL OnInitDialog() override;
  // Cancel, Escape and the Close command.
  void OnCancel() override;
  // Enter must not end the dialog while the job runs.
  void OnOK() override {}

 private:
  bool OnJobRequest(WPARAM, LPARAM lParam, LRESULT& result) { return HandleJobRequest(m_hWnd, lParam, result); }

  CExtractThread m_worker;
};
