#include "SealdeskApp.h"

#include <commctrl.h>

#include "CommandLine.h"
#include "CompanyKeyMaterial.h"
#include "EncryptWindowDialog.h"
#include "PayloadFile.h"
#include "Resources.h"
#include "resource.h"

namespace {

bool ResidentManagerRuns() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, CSealdeskApp::kManagerKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
    return true;
  }
  return static_cast<bool>(CKernelHandle(OpenMutexA(SYNCHRONIZE, FALSE, CSealdeskApp::kManagerMutexName)));
}

void Refuse(UINT textId) { ShowMessage(nullptr, textId, IDS_CAPTION, MB_OK | MB_ICONSTOP); }

}  // namespace

bool CSealdeskApp::InitInstance() {
  if (!ResidentManagerRuns()) {
    Refuse(IDS_NO_RESIDENT_MANAGER);
    return false;
  }
  // Another Sealdesk holds the lock: leave silently, and leave its mutex alone.
  if (CKernelHandle(OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutexName))) return false;
  m_instanceMutex.Reset(CreateMutexA(nullptr, TRUE, kInstanceMutexName));

  if (!KeyFilesPresent()) {
    Refuse(IDS_NO_KEY_FILES);
    return false;
  }

  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES |
                                                                     ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  if (!CPayloadFile().HasPayload()) {
    Refuse(IDS_NOT_STARTED_BY_PRODUCT);
    return false;
  }

  // The argument vector lives until the process ends: the window keeps pointers into it.
  int argumentCount = 0;
  char** arguments = SplitCommandLine(GetCommandLineA(), &argumentCount);
  const std::optional<StartOptions> options =
      arguments ? ReadStartOptions(argumentCount, arguments) : std::nullopt;
  if (!options) {
    Refuse(IDS_NOT_STARTED_BY_PRODUCT);
    return false;
  }

  CEncryptWindowDialog window({options->mode, options->preset, argumentCount, arguments});
  window.DoModal();
  return false;
}

int CSealdeskApp::ExitInstance() {
  m_instanceMutex.Reset();
  return CWinApp::ExitInstance();
}
