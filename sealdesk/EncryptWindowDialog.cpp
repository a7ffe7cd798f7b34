#include "EncryptWindowDialog.h"

#include "AboutDialog.h"
#include "ProcessProgressDialog.h"
#include "Resources.h"
#include "SealdeskProfile.h"
#include "SecureWipe.h"
#include "SelfDecryptChecks.h"
#include "UniqueHandle.h"

namespace {

constexpr int kPages = 2;
constexpr int kModes = 3;
constexpr int kMinimumWidth = 700;
constexpr int kMinimumHeight = 300;
constexpr int kNarrowestPane = 20;  // pixels a tree or a list keeps when the splitter is dragged
constexpr UINT kVersionCommandFirst = 16, kVersionCommandLast = 31;
constexpr const char* kSelfDecryptMutexName = "TSSelfDecryptMutex";

// Which controls each page of each mode shows; every other control of the
// table is hidden. Column index = mode * 2 + page.
struct PageControl {
  int id;
  bool shown[kModes * kPages];
};

constexpr PageControl kPageTable[] = {
    //                                  0/src  0/dst  1/src  1/dst  2/src  2/dst
    {IDC_PLAIN_TREE,                    {true,  false, false, true,  true,  false}},
    {IDC_PLAIN_LIST,                    {true,  false, false, true,  true,  false}},
    {IDC_SEALED_TREE,                   {false, true,  true,  false, false, true}},
    {IDC_SEALED_LIST,                   {false, true,  true,  false, false, true}},
    {IDC_START_ENCRYPT,                 {false, true,  false, false, false, false}},
    {IDC_START_DECRYPT,                 {false, false, false, true,  false, false}},
    {IDC_START_SELF_DECRYPT,            {false, false, false, false, false, true}},
    {IDC_NEXT,                          {true,  false, true,  false, true,  false}},
    {IDC_BACK,                          {false, true,  false, true,  false, true}},
    {IDC_TEXT_ENCRYPT_SOURCE,           {true,  false, false, false, false, false}},
    {IDC_TEXT_ENCRYPT_DESTINATION,      {false, true,  false, false, false, false}},
    {IDC_TEXT_DECRYPT_SOURCE,           {false, false, true,  false, false, false}},
    {IDC_TEXT_DECRYPT_DESTINATION,      {false, false, false, true,  false, false}},
    {IDC_TEXT_SELF_DECRYPT_SOURCE,      {false, false, false, false, true,  false}},
    {IDC_TEXT_SELF_DECRYPT_DESTINATION, {false, false, false, false, false, true}},
    {IDC_SELF_DECRYPT_NAME,             {false, false, false, false, false, true}},
    {IDC_SELF_DECRYPT_PASSWORD,         {false, false, false, false, false, true}},
    {IDC_SELF_DECRYPT_NAME_LABEL,       {false, false, false, false, false, true}},
    {IDC_SELF_DECRYPT_PASSWORD_LABEL,   {false, false, false, false, false, true}},
};

UINT ModeIcon(SealMode mode) {
  switch (mode) {
    case SealMode::Decrypt: return IDI_MODE_DECRYPT;
    case SealMode::SelfDecrypt: return IDI_MODE_SELF_DECRYPT;
    case SealMode::Encrypt: break;
  }
  return IDI_MODE_ENCRYPT;
}

// The plain pair is the source in modes Encrypt and SelfDecrypt, the destination in Decrypt.
bool PageUsesPlainSide(SealMode mode, int page) { return (mode == SealMode::Decrypt) == (page == 1); }

}  // namespace

void CModeTabCtrl::InsertModes() const {
  // "暗号化", "復号化", "自己復号化" in code page 932.
  InsertItem(0, "\x88\xC3\x8D\x86\x89\xBB");
  InsertItem(1, "\x95\x9C\x8D\x86\x89\xBB");
  InsertItem(2, "\x8E\xA9\x8C\xC8\x95\x9C\x8D\x86\x89\xBB");
}

CEncryptWindowDialog::CEncryptWindowDialog(const EncryptWindowStart& start)
    : CDialog(IDD_ENCRYPT_WINDOW),
      m_start(start),
      m_icon(LoadAppIcon(ModeIcon(start.mode), false)),
      m_smallIcon(LoadAppIcon(ModeIcon(start.mode), true)) {}

CEncryptWindowDialog::~CEncryptWindowDialog() = default;

BOOL CEncryptWindowDialog::OnInitDialog() {
  CDialog::OnInitDialog();

  m_anchors.Attach(m_hWnd);
  RegisterAnchors();
  m_anchors.Apply(true);

  m_splitter.Subclass(Item(IDC_SPLITTER));
  UpdateSplitterRange();

  AppendSystemMenuItem(m_hWnd, IDM_ABOUTBOX, IDS_VERSION_MENU_ITEM);
  SetIcon(m_icon, true);
  SetIcon(m_smallIcon, false);

  m_modeTab.Attach(Item(IDC_MODE_TAB));
  m_modeTab.InsertModes();
  InitImageList();

  ReadResidentPolicy(m_policy);
  m_selfDecryptAllowed = m_policy.selfDecryptAllowed;
  m_plaintextCopyAllowed = m_policy.plaintextCopyAllowed;
  if (m_start.mode == SealMode::SelfDecrypt && !m_selfDecryptAllowed) {
    ShowMessageBox(IDS_NO_SELF_DECRYPT_RIGHT);
    ExitProcess(0);
  }
  FillTrees();

  char currentDirectory[520] = {};
  const DWORD length = GetCurrentDirectoryA(sizeof currentDirectory, currentDirectory);
  const bool haveDirectory = length > 0 && length < sizeof currentDirectory;
  m_startingFolders = DecideStartingFolders(m_start.mode, m_start.preset, m_start.argumentCount, m_start.arguments,
                                            haveDirectory ? currentDirectory : nullptr);
  OpenStartingFolders();

  m_modeTab.SetCurSel(static_cast<int>(m_start.mode));
  ShowPage(m_start.mode, 0);
  return TRUE;  // the dialog manager then focuses the first visible tab stop
}

void CEncryptWindowDialog::RegisterAnchors() {
  using namespace anchor;
  for (int id : {IDCANCEL, IDC_START_ENCRYPT, IDC_START_DECRYPT, IDC_START_SELF_DECRYPT, IDC_NEXT, IDC_BACK})
    m_anchors.Add(Item(id), FollowRight | FollowBottom);
  for (int id : {IDC_SELF_DECRYPT_PASSWORD_LABEL, IDC_SELF_DECRYPT_NAME_LABEL, IDC_SELF_DECRYPT_PASSWORD,
                 IDC_SELF_DECRYPT_NAME})
    m_anchors.Add(Item(id), KeepLeft | FollowBottom);
  for (int id : {IDC_PLAIN_TREE, IDC_SEALED_TREE, IDC_SPLITTER}) m_anchors.Add(Item(id), KeepTop | KeepLeft | FollowBottom);
  for (int id : {IDC_PLAIN_LIST, IDC_SEALED_LIST})
    m_anchors.Add(Item(id), KeepTop | KeepLeft | FollowRight | FollowBottom);
}

void CEncryptWindowDialog::UpdateSplitterRange() {
  const RECT tree = CWindow(Item(IDC_PLAIN_TREE)).WindowRect();
  const RECT list = CWindow(Item(IDC_PLAIN_LIST)).WindowRect();
  m_splitter.SetRange(tree.right - tree.left - kNarrowestPane, list.right - list.left - kNarrowestPane);
}

void CEncryptWindowDialog::InitImageList() {
  m_images = CImageList::FromBitmap(IDB_ITEM_IMAGES, 17, RGB(255, 255, 255));
  const CProfile profile(kSealdeskProfileKey);
  m_plainList.Subclass(Item(IDC_PLAIN_LIST));
  m_plainList.SetUp(m_images.Handle(), profile);
  m_sealedList.Subclass(Item(IDC_SEALED_LIST));
  m_sealedList.SetUp(m_images.Handle(), profile);
}

void CEncryptWindowDialog::FillTrees() {
  m_plainTree.Fill(Item(IDC_PLAIN_TREE), m_images.Handle(), m_policy.plainSideDrives, m_policy.plainSideNetwork);
  m_sealedTree.Fill(Item(IDC_SEALED_TREE), m_images.Handle(), m_policy.sealedSideDrives, m_policy.sealedSideNetwork);
  // Each tree shows its selection in the list beside it; a double-clicked folder row opens in the tree.
  m_plainTree.Link(&m_plainList);
  m_plainList.LinkTree(&m_plainTree);
  m_sealedTree.Link(&m_sealedList);
  m_sealedList.LinkTree(&m_sealedTree);
}

void CEncryptWindowDialog::OpenStartingFolders() {
  // Each side opens at most once, so the rows of the command-line folder can
  // be selected in its list after all openings.
  for (const FolderOpening& opening : m_startingFolders.openings) TreeOf(opening.tree).OpenFolder(opening.path);
  if (m_startingFolders.selectingList) ListOf(*m_startingFolders.selectingList).SelectNames(m_startingFolders.names);
}

void CEncryptWindowDialog::OnDestroy() {
  // While the window still reflects notifications, so the trees free their records.
  m_plainTree.Release();
  m_sealedTree.Release();
  // The lists' column widths outlive the window.
  const CProfile profile(kSealdeskProfileKey);
  m_plainList.SaveWidths(profile);
  m_sealedList.SaveWidths(profile);
}

void CEncryptWindowDialog::ShowPage(SealMode mode, int page) {
  const int column = static_cast<int>(mode) * kPages + page;
  for (const PageControl& control : kPageTable) CWindow(Item(control.id)).Show(control.shown[column]);

  const bool plain = PageUsesPlainSide(mode, page);
  const CListViewCtrl list(Item(plain ? IDC_PLAIN_LIST : IDC_SEALED_LIST));
  if (list.SelectedCount() > 0)
    list.SetFocus();
  else
    CWindow(Item(plain ? IDC_PLAIN_TREE : IDC_SEALED_TREE)).SetFocus();
}

void CEncryptWindowDialog::OnNext() { ShowPage(m_modeTab.Mode(), 1); }
void CEncryptWindowDialog::OnBack() { ShowPage(m_modeTab.Mode(), 0); }

LRESULT CEncryptWindowDialog::OnModeChanged(NMHDR*) {
  ShowPage(m_modeTab.Mode(), 0);
  return 0;
}

void CEncryptWindowDialog::ShowMessageBox(UINT textId) const {
  ShowMessage(m_hWnd, textId, IDS_CAPTION, MB_OK | MB_ICONEXCLAMATION);
}

void CEncryptWindowDialog::OnStartEncrypt() {
  StartProcessing(SealMode::Encrypt, FolderSide::Plain, FolderSide::Sealed, IDS_NO_ENCRYPT_SOURCE);
}

void CEncryptWindowDialog::OnStartDecrypt() {
  StartProcessing(SealMode::Decrypt, FolderSide::Sealed, FolderSide::Plain, IDS_NO_DECRYPT_SOURCE);
}

void CEncryptWindowDialog::StartProcessing(SealMode mode, FolderSide source, FolderSide destination,
                                           UINT nothingSelected) {
  const CFileListCtrl& sourceList = ListOf(source);
  if (sourceList.SelectedCount() == 0) {
    ShowMessageBox(nothingSelected);
    return;
  }
  ProcessJobRequest request;
  request.mode = mode;
  request.plaintextCopyAllowed = mode == SealMode::Decrypt && m_plaintextCopyAllowed;
  request.sourceFolder = TreeOf(source).SelectedPath();
  request.destinationFolder = TreeOf(destination).SelectedPath();
  for (int row = sourceList.NextSelected(); row >= 0; row = sourceList.NextSelected(row))
    request.selectedNames.push_back(sourceList.ItemText(row, 0));
  {
    CProcessProgressDialog progress(std::move(request));
    progress.DoModal(m_hWnd);
  }
  // Show the results.
  TreeOf(destination).Refresh({}, true);
}

void CEncryptWindowDialog::OnStartSelfDecrypt() {
  if (m_plainList.SelectedCount() == 0) {
    ShowMessageBox(IDS_NO_SELF_DECRYPT_SOURCE);
    return;
  }
  ProcessJobRequest request;
  request.mode = SealMode::SelfDecrypt;
  request.fileName = EditText(IDC_SELF_DECRYPT_NAME);
  request.password = EditText(IDC_SELF_DECRYPT_PASSWORD);
  // The password lives in the request only while the job needs it.
  const auto wipePassword = [&request] {
    Z4UD::SecureWipe(&request.password[0], request.password.size());
    request.password.clear();
  };
  const SelfDecryptInputFault fault = CheckSelfDecryptInputs(request.fileName, request.password);
  if (fault != SelfDecryptInputFault::None) {
    wipePassword();
    ShowMessageBox(SelfDecryptInputMessage(fault));
    SelectEditText(IsNameFault(fault) ? IDC_SELF_DECRYPT_NAME : IDC_SELF_DECRYPT_PASSWORD);
    return;
  }
  request.sourceFolder = m_plainTree.SelectedPath();
  request.destinationFolder = m_sealedTree.SelectedPath();
  const std::string outputPath = request.destinationFolder + request.fileName + ".EXE";
  if (CFileHandle existing(CreateFileA(outputPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
      existing) {
    existing.Reset();
    if (ShowMessage(m_hWnd, IDS_OVERWRITE_QUESTION, IDS_OVERWRITE_CAPTION, MB_YESNO | MB_ICONQUESTION,
                    outputPath.c_str()) != IDYES) {
      wipePassword();
      SelectEditText(IDC_SELF_DECRYPT_NAME);
      return;
    }
  }
  for (int row = m_plainList.NextSelected(); row >= 0; row = m_plainList.NextSelected(row))
    request.selectedNames.push_back(m_plainList.ItemText(row, 0));
  {
    // The mutex only marks that self-decrypting work is under way (Unsealer
    // marks its unpacking the same way): nobody waits for it, and when it
    // exists already the job runs without holding it.
    CHeldMutex mark;
    if (!CKernelHandle(OpenMutexA(SYNCHRONIZE, FALSE, kSelfDecryptMutexName)))
      mark.Reset(CreateMutexA(nullptr, TRUE, kSelfDecryptMutexName));
    CProcessProgressDialog progress(request);
    wipePassword();
    progress.DoModal(m_hWnd);
  }
  m_sealedTree.Refresh({}, true);
}

std::string CEncryptWindowDialog::EditText(int id) const {
  const HWND edit = Item(id);
  std::vector<char> text(static_cast<std::size_t>(GetWindowTextLengthA(edit)) + 1);
  GetWindowTextA(edit, text.data(), static_cast<int>(text.size()));
  std::string result(text.data());
  Z4UD::SecureWipe(text.data(), text.size());
  return result;
}

void CEncryptWindowDialog::SelectEditText(int id) const {
  const HWND edit = Item(id);
  ::SetFocus(edit);
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
}

LRESULT CEncryptWindowDialog::OnSplitterMoved(NMHDR* header) {
  const int delta = reinterpret_cast<NMSPLITTER*>(header)->delta;
  for (int id : {IDC_PLAIN_TREE, IDC_SEALED_TREE}) {
    const CWindow tree(Item(id));
    RECT rect = tree.RectInParent();
    rect.right += delta;
    tree.Move(rect);
  }
  for (int id : {IDC_PLAIN_LIST, IDC_SEALED_LIST}) {
    const CWindow list(Item(id));
    RECT rect = list.RectInParent();
    rect.left += delta;
    list.Move(rect);
  }
  for (int id : {IDC_PLAIN_TREE, IDC_SEALED_TREE, IDC_PLAIN_LIST, IDC_SEALED_LIST, IDC_SPLITTER})
    m_anchors.Reread(Item(id));
  UpdateSplitterRange();
  Invalidate(true);
  Update();
  return 0;
}

void CEncryptWindowDialog::OnSize(UINT, int, int) {
  // The anchors, chained ahead of this entry, have already moved the controls.
  UpdateSplitterRange();
  Invalidate(false);
}

void CEncryptWindowDialog::OnMove(int, int) { UpdateSplitterRange(); }

void CEncryptWindowDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
  info->ptMinTrackSize.x = kMinimumWidth;
  info->ptMinTrackSize.y = kMinimumHeight;
}

bool CEncryptWindowDialog::OnSysCommand(UINT command) {
  if (command < kVersionCommandFirst || command > kVersionCommandLast) return false;
  CAboutDialog().DoModal(m_hWnd);
  return true;
}

bool CEncryptWindowDialog::OnPaint() {
  if (!IsIconic(m_hWnd)) return false;
  DrawMinimizedIcon(m_hWnd, m_icon);
  return true;
}

bool CEncryptWindowDialog::OnPrivateMessage(WPARAM, LPARAM, LRESULT& result) {
  result = kPrivateAnswer;
  return true;
}
