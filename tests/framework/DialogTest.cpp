// Message maps, reflected notifications, subclassing, the exception barrier
// and the anchors on a real dialog, under Wine.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ControlAnchors.h"
#include "Controls.h"
#include "Dialog.h"
#include "FrameworkTestIds.h"
#include "Subclass.h"

namespace {

constexpr UINT kThrowMessage = WM_APP + 1;
constexpr UINT kOwnCode = 0x7001;      // handled by the dialog
constexpr UINT kListsCode = 0x7002;    // handled by the list itself
constexpr UINT kNobodysCode = 0x7003;  // handled by nobody
constexpr int kMinWidth = 300, kMinHeight = 200;

// A list view that handles one notification code of its own, and throws on another message.
class CProbeList : public CSubclassedWindowT<CListViewCtrl> {
 public:
  int ownNotifications = 0;
  int drawnItems = 0;

  BEGIN_MSG_MAP(CProbeList)
    REFLECTED_NOTIFY_CODE_HANDLER(kListsCode, OnOwnNotify)
    REFLECTED_MSG_WM_DRAWITEM(DrawItem)
    MESSAGE_HANDLER(kThrowMessage, OnThrow)
  END_MSG_MAP(CSubclassedWindowT<CListViewCtrl>)

 private:
  LRESULT OnOwnNotify(NMHDR*) {
    ++ownNotifications;
    return 77;
  }
  bool OnThrow(WPARAM, LPARAM, LRESULT&) { throw std::runtime_error("list handler failed"); }
  void DrawItem(DRAWITEMSTRUCT*) { ++drawnItems; }
};

class CProbeDialog : public CDialog {
 public:
  explicit CProbeDialog(std::function<void(CProbeDialog&)> checks) : CDialog(IDD_PROBE), m_checks(std::move(checks)) {}

  int clicks = 0;
  int ownNotifications = 0;
  SIZE lastSize{};
  CProbeList list;
  CControlAnchors anchors;
  HICON icon = LoadIcon(nullptr, IDI_APPLICATION);

  BEGIN_MSG_MAP(CProbeDialog)
    CHAIN_MSG_MAP_MEMBER(anchors)
    MSG_WM_SIZE(OnSize)
    MSG_WM_GETMINMAXINFO(OnGetMinMaxInfo)
    COMMAND_HANDLER(IDC_GO, BN_CLICKED, OnGo)
    NOTIFY_HANDLER(IDC_LIST, kOwnCode, OnOwnNotify)
    MESSAGE_HANDLER(kThrowMessage, OnThrow)
    MSG_WM_QUERYDRAGICON(OnQueryDragIcon)
    REFLECT_NOTIFICATIONS()
  END_MSG_MAP(CDialog)

 public:
  LRESULT Notify(UINT code) {
    NMHDR header{list.Handle(), IDC_LIST, code};
    return SendMessage(WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&header));
  }

 protected:
  BOOL OnInitDialog() override {
    list.Subclass(Item(IDC_LIST));
    m_checks(*this);
    EndDialog(IDOK);
    return TRUE;
  }

 private:
  void OnGo() { ++clicks; }
  void OnSize(UINT, int width, int height) { lastSize = {width, height}; }
  void OnGetMinMaxInfo(MINMAXINFO* info) { info->ptMinTrackSize = {kMinWidth, kMinHeight}; }
  LRESULT OnOwnNotify(NMHDR*) {
    ++ownNotifications;
    return 55;
  }
  bool OnThrow(WPARAM, LPARAM, LRESULT&) { throw std::runtime_error("dialog handler failed"); }
  HICON OnQueryDragIcon() const { return icon; }

  std::function<void(CProbeDialog&)> m_checks;
};

void RunProbe(std::function<void(CProbeDialog&)> checks) {
  bool ran = false;
  CProbeDialog dialog([&](CProbeDialog& d) {
    checks(d);
    ran = true;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(ran);
}

TEST(Dialog, CommandsAreRoutedByIdAndNotificationCode) {
  RunProbe([](CProbeDialog& d) {
    const HWND go = d.Item(IDC_GO);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GO, BN_CLICKED), reinterpret_cast<LPARAM>(go));
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GO, BN_SETFOCUS), reinterpret_cast<LPARAM>(go));
    EXPECT_EQ(d.clicks, 1);
  });
}

TEST(Dialog, NotificationsGoToTheDialogOrBackToTheSubclassedControl) {
  RunProbe([](CProbeDialog& d) {
    EXPECT_EQ(d.Notify(kOwnCode), 55);  // through DWLP_MSGRESULT
    EXPECT_EQ(d.Notify(kListsCode), 77);
    EXPECT_EQ(d.Notify(kNobodysCode), 0);
    EXPECT_EQ(d.ownNotifications, 1);
    EXPECT_EQ(d.list.ownNotifications, 1);
  });
}

TEST(Dialog, DrawItemOfASubclassedChildIsReflectedToIt) {
  RunProbe([](CProbeDialog& d) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTVIEW;
    item.CtlID = IDC_LIST;
    item.hwndItem = d.list.Handle();
    EXPECT_EQ(d.SendMessage(WM_DRAWITEM, IDC_LIST, reinterpret_cast<LPARAM>(&item)), TRUE);
    item.CtlType = ODT_MENU;  // a menu item has no window to reflect to
    d.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(d.list.drawnItems, 1);
  });
}

TEST(Dialog, SizeAndMinMaxEntriesUnpackTheirMessages) {
  RunProbe([](CProbeDialog& d) {
    SetWindowPos(d, nullptr, 0, 0, 10, 10, SWP_NOMOVE | SWP_NOZORDER);
    const RECT window = d.WindowRect(), client = d.ClientRect();
    EXPECT_EQ(window.right - window.left, kMinWidth);
    EXPECT_EQ(window.bottom - window.top, kMinHeight);
    EXPECT_EQ(d.lastSize.cx, client.right);
    EXPECT_EQ(d.lastSize.cy, client.bottom);
  });
}

TEST(Dialog, DirectResultsAreReturnedDirectly) {
  RunProbe([](CProbeDialog& d) {
    EXPECT_EQ(d.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(d.icon));
  });
  for (UINT msg : {WM_INITDIALOG, WM_CTLCOLORDLG, WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT, WM_CTLCOLORBTN,
                   WM_CTLCOLORLISTBOX, WM_CTLCOLORSCROLLBAR, WM_CTLCOLORMSGBOX, WM_COMPAREITEM, WM_VKEYTOITEM,
                   WM_CHARTOITEM, WM_QUERYDRAGICON})
    EXPECT_TRUE(CDialog::ReturnsResultDirectly(msg)) << msg;
  for (UINT msg : {WM_COMMAND, WM_NOTIFY, WM_SIZE, WM_DRAWITEM, WM_GETMINMAXINFO})
    EXPECT_FALSE(CDialog::ReturnsResultDirectly(msg)) << msg;
}

TEST(Dialog, ExceptionsStopAtTheDialogAndSubclassProcedures) {
  RunProbe([](CProbeDialog& d) {
    EXPECT_EQ(d.SendMessage(kThrowMessage), 0);
    EXPECT_EQ(d.list.SendMessage(kThrowMessage), 0);
    // Both windows go on working.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GO, BN_CLICKED), reinterpret_cast<LPARAM>(d.Item(IDC_GO)));
    EXPECT_EQ(d.clicks, 1);
    EXPECT_EQ(d.Notify(kListsCode), 77);
  });
}

TEST(Dialog, ChainedAnchorsMoveControlsOnSizeChanges) {
  RunProbe([](CProbeDialog& d) {
    const CWindow go(d.Item(IDC_GO));
    const CWindow list(d.Item(IDC_LIST));
    d.anchors.Attach(d.Handle());
    d.anchors.Add(go, anchor::FollowRight | anchor::FollowBottom);
    d.anchors.Add(list, anchor::KeepTop | anchor::KeepLeft | anchor::FollowRight | anchor::FollowBottom);
    const RECT goBefore = go.RectInParent(), listBefore = list.RectInParent();
    const RECT window = d.WindowRect();
    SetWindowPos(d, nullptr, 0, 0, window.right - window.left + 40, window.bottom - window.top + 20,
                 SWP_NOMOVE | SWP_NOZORDER);
    const RECT goAfter = go.RectInParent(), listAfter = list.RectInParent();
    EXPECT_EQ(goAfter.left - goBefore.left, 40);
    EXPECT_EQ(goAfter.top - goBefore.top, 20);
    EXPECT_EQ(goAfter.right - goAfter.left, goBefore.right - goBefore.left);
    EXPECT_EQ(listAfter.left, listBefore.left);
    EXPECT_EQ(listAfter.right - listBefore.right, 40);
    EXPECT_EQ(listAfter.bottom - listBefore.bottom, 20);
  });
}

}  // namespace
