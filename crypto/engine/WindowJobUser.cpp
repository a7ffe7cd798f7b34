#include "WindowJobUser.h"

#include <commctrl.h>

#include "Resources.h"

bool CWindowJobUser::AskYesNo(unsigned textId, unsigned captionId, const char* suffix) {
  return ::ShowMessage(m_owner, textId, captionId, MB_YESNO, suffix) == IDYES;
}

void CWindowJobUser::ShowMessage(unsigned textId, unsigned captionId, const char* suffix, JobMessageIcon icon) {
  UINT type = MB_OK;
  switch (icon) {
    case JobMessageIcon::Information:
      type |= MB_ICONINFORMATION;
      break;
    case JobMessageIcon::Warning:
      type |= MB_ICONWARNING;
      break;
    case JobMessageIcon::Error:
      type |= MB_ICONERROR;
      break;
    case JobMessageIcon::None:
      break;
  }
  ::ShowMessage(m_owner, textId, captionId, type, suffix);
}

void CWindowJobUser::SetStepText(unsigned textId) {
  if (HWND text = Control(m_stepTextId)) SetWindowTextA(text, LoadResString(textId).c_str());
}

void CWindowJobUser::EnableCancel(bool enable) {
  if (HWND cancel = Control(IDCANCEL)) EnableWindow(cancel, enable ? TRUE : FALSE);
  if (HMENU menu = m_owner ? GetSystemMenu(m_owner, FALSE) : nullptr)
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : (MF_GRAYED | MF_DISABLED)));
}

void CWindowJobUser::SetProgressRange(unsigned upper) {
  if (HWND bar = Control(m_progressId)) {
    SendMessageA(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(upper));
    SendMessageA(bar, PBM_SETSTEP, 1, 0);
  }
}

void CWindowJobUser::StepProgress() {
  if (HWND bar = Control(m_progressId)) SendMessageA(bar, PBM_STEPIT, 0, 0);
}
