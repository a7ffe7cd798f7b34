#include "FolderTreeCtrl.h"

#include <winnetwk.h>

#include <memory>
#include <vector>

#include "TreePaths.h"

namespace {

// "マイ ネットワーク" in code page 932.
constexpr const char* kNetworkRootText = "\x83\x7d\x83\x43 \x83\x6c\x83\x62\x83\x67\x83\x8f\x81\x5b\x83\x4e";
constexpr int kFolderImage = 1;
constexpr int kSelectedFolderImage = 0;
constexpr DWORD kEnumerationBytes = 16384;
constexpr DWORD kUserNameBytes = 256;

// A network container's own copy of the record it was enumerated with, so it
// can be enumerated (or connected to) later when the platform's buffer is gone.
struct NetworkRecord {
  explicit NetworkRecord(const NETRESOURCEA& source)
      : scope(source.dwScope),
        type(source.dwType),
        displayType(source.dwDisplayType),
        usage(source.dwUsage),
        localName(Copy(source.lpLocalName)),
        remoteName(Copy(source.lpRemoteName)),
        comment(Copy(source.lpComment)),
        provider(Copy(source.lpProvider)) {}

  // A record for the platform's calls; it points into this object.
  NETRESOURCEA Resource() {
    NETRESOURCEA resource{};
    resource.dwScope = scope;
    resource.dwType = type;
    resource.dwDisplayType = displayType;
    resource.dwUsage = usage;
    resource.lpLocalName = Pointer(localName);
    resource.lpRemoteName = Pointer(remoteName);
    resource.lpComment = Pointer(comment);
    resource.lpProvider = Pointer(provider);
    return resource;
  }

  static std::string Copy(const char* text) { return text ? text : ""; }
  static char* Pointer(std::string& text) { return text.empty() ? nullptr : text.data(); }

  DWORD scope, type, displayType, usage;
  std::string localName, remoteName, comment, provider;
};

NetworkRecord* RecordOf(LPARAM data) { return reinterpret_cast<NetworkRecord*>(data); }

// Shows the wait cursor until the end of the scope.
class CWaitCursor {
 public:
  CWaitCursor() : m_previous(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
  ~CWaitCursor() { SetCursor(m_previous); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  HCURSOR m_previous;
};

class CNetworkEnumeration {
 public:
  CNetworkEnumeration() = default;
  ~CNetworkEnumeration() {
    if (m_handle) WNetCloseEnum(m_handle);
  }
  CNetworkEnumeration(const CNetworkEnumeration&) = delete;
  CNetworkEnumeration& operator=(const CNetworkEnumeration&) = delete;

  // Below `container`, or of the caller's network context for null.
  bool Open(NETRESOURCEA* container) {
    const DWORD scope = container ? RESOURCE_GLOBALNET : RESOURCE_CONTEXT;
    return WNetOpenEnumA(scope, RESOURCETYPE_ANY, 0, container, &m_handle) == NO_ERROR;
  }
  HANDLE Handle() const { return m_handle; }

 private:
  HANDLE m_handle = nullptr;
};

// Asks the platform to connect to `container` as the logged-on user, letting
// it prompt for credentials. False when the user cancelled the prompt.
bool ConnectInteractively(NETRESOURCEA* container) {
  char user[kUserNameBytes] = {};
  DWORD size = sizeof user;
  if (!GetUserNameA(user, &size)) user[0] = '\0';
  return WNetAddConnection2A(container, "", user, CONNECT_INTERACTIVE) != ERROR_CANCELLED;
}

}  // namespace

void CFolderTreeCtrl::Fill(HWND hwnd, HIMAGELIST images, std::uint32_t driveSet, bool network) {
  Subclass(hwnd);
  SetImageList(images);
  const auto driveType = [](const std::string& root) { return GetDriveTypeA(root.c_str()); };
  for (const DriveItem& drive : DriveItems(driveSet, driveType))
    InsertItem(TVI_ROOT, drive.text.c_str(), drive.image, drive.image, true);
  if (network) m_networkRoot = InsertItem(TVI_ROOT, kNetworkRootText, kNetworkRootImage, kNetworkRootImage, true);
}

std::string CFolderTreeCtrl::PathOf(HTREEITEM item) const {
  std::vector<TreePathStep> steps;
  for (; item; item = Parent(item)) {
    TreePathStep step{ItemText(item), HasRecord(item), ""};
    if (step.hasRecord) step.remoteName = RecordOf(ItemData(item))->remoteName;
    steps.push_back(std::move(step));
    if (steps.back().hasRecord) break;
  }
  return BuildItemPath(steps);
}

std::string CFolderTreeCtrl::SelectedPath() const {
  const HTREEITEM selected = Selected();
  return selected ? PathOf(selected) : std::string();
}

LRESULT CFolderTreeCtrl::OnItemExpanding(NMHDR* header) {
  const auto* change = reinterpret_cast<NMTREEVIEWA*>(header);
  if (!(change->action & TVE_EXPAND)) return FALSE;
  const HTREEITEM item = change->itemNew.hItem;
  const CWaitCursor wait;
  if (IsReread(item)) DeleteChildren(item);
  if (!Child(item)) {
    InsertChildren(item);
    if (Selected() != item) Select(item);
  }
  return FALSE;  // let it open
}

void CFolderTreeCtrl::DeleteChildren(HTREEITEM item) const {
  while (const HTREEITEM child = Child(item)) DeleteItem(child);
}

void CFolderTreeCtrl::ExpandAfresh(HTREEITEM item) const {
  // Collapsing with a reset forgets that the item was opened, so the
  // expansion notifies again and reads the folder anew.
  if (IsReread(item)) {
    Expand(item, TVE_COLLAPSE | TVE_COLLAPSERESET);
    SetHasChildren(item, true);
  }
  Expand(item);
}

void CFolderTreeCtrl::InsertChildren(HTREEITEM item) {
  bool found = false;
  if (item == m_networkRoot || HasRecord(item)) {
    found = InsertNetworkEntries(item);
  } else {
    const std::string path = PathOf(item);
    found = !path.empty() && InsertFolders(item, path);
  }
  if (!found) SetHasChildren(item, false);
}

bool CFolderTreeCtrl::InsertFolders(HTREEITEM item, const std::string& path) const {
  WIN32_FIND_DATAA entry{};
  const HANDLE search = FindFirstFileA((path + "*.*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool inserted = false;
  do {
    const std::string name = entry.cFileName;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == "." || name == "..") continue;
    InsertItem(item, name.c_str(), kFolderImage, kSelectedFolderImage, true);
    inserted = true;
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return inserted;
}

bool CFolderTreeCtrl::InsertNetworkEntries(HTREEITEM item) const {
  const bool underRoot = item == m_networkRoot;
  NETRESOURCEA container{};
  NETRESOURCEA* below = nullptr;
  if (!underRoot) {
    container = RecordOf(ItemData(item))->Resource();
    below = &container;
  }
  CNetworkEnumeration enumeration;
  if (!enumeration.Open(below)) {
    // The network root has no resource of its own to connect to.
    if (!below || !ConnectInteractively(below) || !enumeration.Open(below)) return false;
  }

  // One batch only: entries beyond what fits are not shown.
  std::vector<char> buffer(kEnumerationBytes, 0);
  DWORD count = static_cast<DWORD>(-1);
  DWORD size = kEnumerationBytes;
  if (WNetEnumResourceA(enumeration.Handle(), &count, buffer.data(), &size) != NO_ERROR || count == 0) return false;

  const auto* entries = reinterpret_cast<const NETRESOURCEA*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const NETRESOURCEA& entry = entries[i];
    const NetworkChild child =
        DescribeNetworkEntry(underRoot, entry.dwDisplayType, entry.lpRemoteName, entry.lpComment);
    if (!child.inserted) continue;
    auto record = child.keepsRecord ? std::make_unique<NetworkRecord>(entry) : nullptr;
    if (InsertItem(item, child.text.c_str(), child.image, child.image, true, reinterpret_cast<LPARAM>(record.get())))
      record.release();  // the item owns it now; OnDeleteItem frees it
  }
  return true;
}

LRESULT CFolderTreeCtrl::OnDeleteItem(NMHDR* header) {
  delete RecordOf(reinterpret_cast<NMTREEVIEWA*>(header)->itemOld.lParam);
  return 0;
}

LRESULT CFolderTreeCtrl::OnSelectionChanged(NMHDR* header) {
  m_current = reinterpret_cast<NMTREEVIEWA*>(header)->itemNew.hItem;
  m_currentPath = m_current ? PathOf(m_current) : std::string();
  ShowInList(m_current, m_currentPath);
  return 0;
}

void CFolderTreeCtrl::ShowInList(HTREEITEM item, const std::string& path) const {
  if (!m_list) return;
  const NetworkRecord* record = item ? RecordOf(ItemData(item)) : nullptr;
  if (item && ListShowsItem(item == m_networkRoot, record != nullptr, record ? record->displayType : 0))
    m_list->ShowFolder(path);
  else
    m_list->ClearFolder();
}

HTREEITEM CFolderTreeCtrl::FindChild(HTREEITEM parent, const std::string& text) const {
  for (HTREEITEM item = parent ? Child(parent) : Root(); item; item = NextSibling(item))
    if (SameItemText(ItemText(item), text)) return item;
  return nullptr;
}

void CFolderTreeCtrl::OpenFolder(const std::string& path) {
  const std::vector<std::string> components = SplitOpenPath(path);
  if (components.empty()) return;
  HTREEITEM level = nullptr;  // the root level
  for (const std::string& component : components) {
    const HTREEITEM item = FindChild(level, component);
    if (!item) continue;  // passed over: the next component is sought at the same level
    ExpandAfresh(item);
    Select(item);
    level = item;
  }
  if (const HTREEITEM selected = Selected()) EnsureVisible(selected);
}

void CFolderTreeCtrl::Refresh(const std::string& name, bool refreshList) {
  const HTREEITEM current = Selected();
  if (!current) return;
  Expand(current, TVE_COLLAPSE | TVE_COLLAPSERESET);
  DeleteChildren(current);
  SetHasChildren(current, true);
  Expand(current);
  if (const HTREEITEM child = FindChild(current, name)) Select(child);
  if (const HTREEITEM selected = Selected()) EnsureVisible(selected);
  if (refreshList) ShowInList(m_current, m_currentPath);
}

void CFolderTreeCtrl::Release() {
  if (m_hWnd) DeleteAllItems();
  m_networkRoot = nullptr;
  m_current = nullptr;
  m_currentPath.clear();
}
