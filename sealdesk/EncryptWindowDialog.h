// Sealdesk's main window (dialog 102): in the mode chosen on the command line
// it leads through two pages, the sources and then the destination. Two
// tree-and-list pairs lie on top of each other; each page shows one of them.
#pragma once

#include "ControlAnchors.h"
#include "Controls.h"
#include "Dialog.h"
#include "FileListCtrl.h"
#include "FolderTreeCtrl.h"
#include "ResidentPolicy.h"
#include "SealMode.h"
#include "SplitterBar.h"
#include "StartingFolders.h"
#include "resource.h"

// The hidden tab control whose selected item is the mode.
class CModeTabCtrl : public CTabCtrl {
 public:
  using CTabCtrl::CTabCtrl;
  void InsertModes() const;
  SealMode Mode() const { return static_cast<SealMode>(CurSel()); }
};

// What the start-up routine hands the window: the mode and the command line.
struct EncryptWindowStart {
  SealMode mode;
  bool preset;
  int argumentCount;
  char* const* arguments;
};

class CEncryptWindowDialog : public CDialog {
 public:
  // The answer to WM_USER, by which the product recognises the window.
  static constexpr LRESULT kPrivateAnswer = 0x534B0000;

  explicit CEncryptWindowDialog(const EncryptWindowStart& start);
  ~CEncryptWindowDialog() override;

  BEGIN_MSG_MAP(CEncryptWindowDialog)
    CHAIN_MSG_MAP_MEMBER(m_anchors)
    MSG_WM_SIZE(OnSize)
    MSG_WM_MOVE(OnMove)
    MSG_WM_GETMINMAXINFO(OnGetMinMaxInfo)
    MSG_WM_SYSCOMMAND(OnSysCommand)
    MSG_WM_PAINT(OnPaint)
    MSG_WM_QUERYDRAGICON(OnQueryDragIcon)
    MSG_WM_DESTROY(OnDestroy)
    MESSAGE_HANDLER(WM_USER, OnPrivateMessage)
    COMMAND_ID_HANDLER(IDC_NEXT, OnNext)
    COMMAND_ID_HANDLER(IDC_BACK, OnBack)
    COMMAND_ID_HANDLER(IDC_START_ENCRYPT, OnStartEncrypt)
    COMMAND_ID_HANDLER(IDC_START_DECRYPT, OnStartDecrypt)
    COMMAND_ID_HANDLER(IDC_START_SELF_DECRYPT, OnStartSelfDecrypt)
    NOTIFY_HANDLER(IDC_MODE_TAB, TCN_SELCHANGE, OnModeChanged)
    NOTIFY_HANDLER(IDC_SPLITTER, kSplitterMoved, OnSplitterMoved)
    REFLECT_NOTIFICATIONS()
  END_MSG_MAP(CDialog)

  // Shows and hides the controls of `page` (0 sources, 1 destination) of
  // `mode`, then focuses the page's list when it has a selected row, else its tree.
  void ShowPage(SealMode mode, int page);

 protected:
  BOOL OnInitDialog() override;
  // Enter ends nothing: only Close, Escape and the close box end the window.
  void OnOK() override {}

 private:
  void OnSize(UINT sizeType, int width, int height);
  void OnMove(int x, int y);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  bool OnSysCommand(UINT command);
  bool OnPaint();
  HICON OnQueryDragIcon() const { return m_icon; }
  void OnDestroy();
  bool OnPrivateMessage(WPARAM, LPARAM, LRESULT& result);
  void OnNext();
  void OnBack();
  void OnStartEncrypt();
  void OnStartDecrypt();
  void OnStartSelfDecrypt();
  // Runs the file processing job on the selected rows of `source`'s list, from
  // its tree's folder into `destination`'s, then shows the results there.
  void StartProcessing(SealMode mode, FolderSide source, FolderSide destination, UINT nothingSelected);
  LRESULT OnModeChanged(NMHDR*);
  LRESULT OnSplitterMoved(NMHDR* header);

  void RegisterAnchors();
  // From the bar's centre, as far as leaves tree 1000 and list 1001 20 pixels wide.
  void UpdateSplitterRange();
  void InitImageList();
  void FillTrees();
  // Opens the trees at the folders decided at start-up.
  void OpenStartingFolders();
  CFolderTreeCtrl& TreeOf(FolderSide side) { return side == FolderSide::Plain ? m_plainTree : m_sealedTree; }
  CFileListCtrl& ListOf(FolderSide side) { return side == FolderSide::Plain ? m_plainList : m_sealedList; }
  void ShowMessageBox(UINT textId) const;
  std::string EditText(int id) const;
  // Focuses the edit and selects its whole text, to show what to correct.
  void SelectEditText(int id) const;

  EncryptWindowStart m_start;
  HICON m_icon;
  HICON m_smallIcon;
  CControlAnchors m_anchors;
  CSplitterBar m_splitter;
  CModeTabCtrl m_modeTab;
  CImageList m_images;
  CFileListCtrl m_plainList;
  CFileListCtrl m_sealedList;
  ResidentPolicyGrants m_policy;
  bool m_selfDecryptAllowed = false;
  bool m_plaintextCopyAllowed = false;
  // Where the trees open at start, and which rows the command-line folder's list selects.
  StartingFolders m_startingFolders;
  CFolderTreeCtrl m_plainTree;
  CFolderTreeCtrl m_sealedTree;
};
