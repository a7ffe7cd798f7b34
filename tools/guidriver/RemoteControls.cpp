#include "RemoteControls.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "GuiDriver.h"
#include "UniqueHandle.h"

namespace guidriver {

namespace {

constexpr int kTextCapacity = 1024;  // characters

// An item structure and a text buffer in the memory of a control's process.
class CRemoteBuffer {
 public:
  CRemoteBuffer(HWND control, std::size_t structSize) : m_structSize(structSize) {
    DWORD pid = 0;
    GetWindowThreadProcessId(control, &pid);
    m_process.Reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
    if (m_process)
      m_memory = static_cast<char*>(VirtualAllocEx(m_process.Get(), nullptr,
                                                   structSize + kTextCapacity * sizeof(wchar_t),
                                                   MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  }
  ~CRemoteBuffer() {
    if (m_memory) VirtualFreeEx(m_process.Get(), m_memory, 0, MEM_RELEASE);
  }
  CRemoteBuffer(const CRemoteBuffer&) = delete;
  CRemoteBuffer& operator=(const CRemoteBuffer&) = delete;

  bool IsValid() const { return m_memory != nullptr; }
  void* Struct() const { return m_memory; }
  wchar_t* Text() const { return reinterpret_cast<wchar_t*>(m_memory + m_structSize); }

  bool Write(const void* local) const {
    return WriteProcessMemory(m_process.Get(), m_memory, local, m_structSize, nullptr) != FALSE;
  }
  bool Read(void* local) const {
    return ReadProcessMemory(m_process.Get(), m_memory, local, m_structSize, nullptr) != FALSE;
  }
  std::string ReadText() const {
    wchar_t text[kTextCapacity] = {};
    if (!ReadProcessMemory(m_process.Get(), Text(), text, sizeof text - sizeof(wchar_t), nullptr)) return {};
    return ToUtf8(text);
  }

 private:
  std::size_t m_structSize;
  CKernelHandle m_process;
  char* m_memory = nullptr;
};

}  // namespace

bool ReadListView(HWND list, std::vector<ListRow>& rows) {
  CRemoteBuffer remote(list, sizeof(LVITEMW));
  if (!remote.IsValid()) return false;
  const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? std::max(1, static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0))) : 1;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    ListRow item;
    for (int column = 0; column < columns; ++column) {
      LVITEMW request{};
      request.iSubItem = column;
      request.pszText = remote.Text();
      request.cchTextMax = kTextCapacity;
      if (!remote.Write(&request)) return false;
      SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.Struct()));
      item.texts.push_back(remote.ReadText());
    }
    item.selected = (SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    LVITEMW imageRequest{};
    imageRequest.mask = LVIF_IMAGE;
    imageRequest.iItem = row;
    if (!remote.Write(&imageRequest)) return false;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.Struct()));
    LVITEMW imageAnswer{};
    remote.Read(&imageAnswer);
    item.image = imageAnswer.iImage;
    // The buffer holds an LVITEMW, which is larger than the RECT LVM_GETITEMRECT fills.
    LVITEMW rectRequest{};
    const RECT which{LVIR_LABEL, 0, 0, 0};
    std::memcpy(&rectRequest, &which, sizeof which);
    if (!remote.Write(&rectRequest)) return false;
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote.Struct()));
    LVITEMW rectAnswer{};
    remote.Read(&rectAnswer);
    std::memcpy(&item.label, &rectAnswer, sizeof item.label);
    rows.push_back(item);
  }
  return true;
}

bool ReadTreeView(HWND tree, std::vector<TreeNode>& nodes) {
  CRemoteBuffer remote(tree, sizeof(TVITEMW));
  if (!remote.IsValid()) return false;
  // Depth-first over first-child / next-sibling links, without recursion.
  std::vector<std::pair<HTREEITEM, int>> pending;
  auto next = [&](HTREEITEM item, UINT relation) {
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
  };
  for (HTREEITEM root = next(nullptr, TVGN_ROOT); root;) {
    pending.emplace_back(root, 0);
    while (!pending.empty()) {
      const auto [item, depth] = pending.back();
      pending.pop_back();
      TVITEMW request{};
      request.mask = TVIF_TEXT | TVIF_STATE | TVIF_HANDLE;
      request.hItem = item;
      request.stateMask = TVIS_EXPANDED | TVIS_SELECTED;
      request.pszText = remote.Text();
      request.cchTextMax = kTextCapacity;
      if (!remote.Write(&request)) return false;
      SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.Struct()));
      TVITEMW answer{};
      remote.Read(&answer);
      nodes.push_back({depth, remote.ReadText(), (answer.state & TVIS_EXPANDED) != 0,
                       (answer.state & TVIS_SELECTED) != 0});
      // Children go before the next sibling: push the sibling first.
      if (depth > 0) {
        if (HTREEITEM sibling = next(item, TVGN_NEXT)) pending.emplace_back(sibling, depth);
      }
      if (HTREEITEM child = next(item, TVGN_CHILD)) pending.emplace_back(child, depth + 1);
    }
    root = next(root, TVGN_NEXT);
  }
  return true;
}

}  // namespace guidriver
