#include "DialogJobUser.h"

#include <commctrl.h>

#include "Resources.h"

namespace {

enum RequestKind { kAsk, kShow, kStepText, kEnableCancel, kProgressRange, kProgressStep };

struct JobRequest {
  int kind;
  unsigned value;    // text id, enable flag or upper bound
  unsigned caption;  // caption id of a message
  JobMessageIcon icon;
  const char* suffix;
  int stepTextId;
  int progressId;
};

UINT IconStyle(JobMessageIcon icon) {
  switch (icon) {
    case JobMessageIcon::Information:
      return MB_ICONINFORMATION;
    case JobMessageIcon::Warning:
      return MB_ICONWARNING;
    case JobMessageIcon::Error:
      return MB_ICONERROR;
    case JobMessageIcon::None:
      break;
  }
  return 0;
}

void EnableCancelControls(HWND dialog, bool enable) {
  EnableWindow(GetDlgItem(dialog, IDCANCEL), enable ? TRUE : FALSE);
  if (HMENU menu = GetSystemMenu(dialog, FALSE))
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enable ? MF_ENABLED : (MF_GRAYED | MF_DISABLED)));
}

}  // namespace

LRESULT CDialogJobUser::Send(int kind, unsigned value, unsigned caption, const char* suffix,
                             JobMessageIcon icon) const {
  JobRequest request{kind, value, caption, icon, suffix, m_stepTextId, m_progressId};
  return SendMessageA(m_dialog, kJobRequestMessage, 0, reinterpret_cast<LPARAM>(&request));
}

bool CDialogJobUser::AskYesNo(unsigned textId, unsigned captionId, const char* suffix) {
  return Send(kAsk, textId, captionId, suffix) == IDYES;
}

void CDialogJobUser::ShowMessage(unsigned textId, unsigned captionId, const char* suffix, JobMessageIcon icon) {
  Send(kShow, textId, captionId, suffix, icon);
}

void CDialogJobUser::SetStepText(unsigned textId) { Send(kStepText, textId); }
void CDialogJobUser::EnableCancel(bool enable) { Send(kEnableCancel, enable ? 1 : 0); }
void CDialogJobUser::SetProgressRange(unsigned upper) { Send(kProgressRange, upper); }
void CDialogJobUser::StepProgress() { Send(kProgressStep); }

bool HandleJobRequest(HWND dialog, LPARAM lParam, LRESULT& result) {
  const auto& request = *reinterpret_cast<const JobRequest*>(lParam);
  result = 0;
  switch (request.kind) {
    case kAsk:
      result = ::ShowMessage(dialog, request.value, request.caption, MB_YESNO | MB_ICONQUESTION, request.suffix);
      break;
    case kShow:
      result = ::ShowMessage(dialog, request.value, request.caption, MB_OK | IconStyle(request.icon), request.suffix);
      break;
    case kStepText:
      if (request.stepTextId) SetDlgItemTextA(dialog, request.stepTextId, LoadResString(request.value).c_str());
      break;
    case kEnableCancel:
      EnableCancelControls(dialog, request.value != 0);
      break;
    case kProgressRange:
      if (HWND bar = GetDlgItem(dialog, request.progressId)) {
        SendMessageA(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(request.value));
        SendMessageA(bar, PBM_SETSTEP, 1, 0);
      }
      break;
    case kProgressStep:
      if (HWND bar = GetDlgItem(dialog, request.progressId)) SendMessageA(bar, PBM_STEPIT, 0, 0);
      break;
    default:
      return false;
  }
  return true;
}
