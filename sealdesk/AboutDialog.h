// The version box (template 100), opened from the main window's system menu.
#pragma once

#include "Dialog.h"
#include "resource.h"

class CAboutDialog : public CDialog {
 public:
  CAboutDialog() : CDialog(IDD_ABOUTBOX) {}
};
