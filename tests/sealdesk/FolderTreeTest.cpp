// The folder tree on a real tree view under Wine: drive and network items,
// opening a path, the list it tells what to show, re-reading and release.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "Dialog.h"
#include "FolderTreeCtrl.h"
#include "FolderTreeTestIds.h"

namespace {

// "マイ ネットワーク" in code page 932.
const std::string kNetworkRoot = "\x83\x7d\x83\x43 \x83\x6c\x83\x62\x83\x67\x83\x8f\x81\x5b\x83\x4e";
constexpr std::uint32_t kDriveC = 1u << 2;
constexpr std::uint32_t kDriveZ = 1u << 25;

class CRecordingList : public IFolderList {
 public:
  void ShowFolder(const std::string& folder) override { shown.push_back(folder); }
  void ClearFolder() override { ++cleared; }
  std::vector<std::string> shown;
  int cleared = 0;
};

class CTreeDialog : public CDialog {
 public:
  explicit CTreeDialog(std::function<void(CTreeDialog&)> checks)
      : CDialog(IDD_TREE_PROBE), m_checks(std::move(checks)) {}

  CFolderTreeCtrl tree;
  CRecordingList list;

  BEGIN_MSG_MAP(CTreeDialog)
    REFLECT_NOTIFICATIONS()
  END_MSG_MAP(CDialog)

 protected:
  BOOL OnInitDialog() override {
    m_checks(*this);
    tree.Release();
    EndDialog(IDOK);
    return TRUE;
  }

 private:
  std::function<void(CTreeDialog&)> m_checks;
};

void RunTree(std::function<void(CTreeDialog&)> checks) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  bool ran = false;
  CTreeDialog dialog([&](CTreeDialog& d) {
    checks(d);
    ran = true;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(ran);
}

TVITEMA ItemOf(const CTreeViewCtrl& tree, HTREEITEM item) {
  TVITEMA data{};
  data.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_STATE;
  data.stateMask = TVIS_EXPANDED;
  data.hItem = item;
  tree.SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&data));
  return data;
}

std::vector<std::string> ChildTexts(const CTreeViewCtrl& tree, HTREEITEM parent) {
  std::vector<std::string> texts;
  for (HTREEITEM item = parent ? tree.Child(parent) : tree.Root(); item; item = tree.NextSibling(item))
    texts.push_back(tree.ItemText(item));
  return texts;
}

HTREEITEM ChildNamed(const CTreeViewCtrl& tree, HTREEITEM parent, const std::string& text) {
  for (HTREEITEM item = parent ? tree.Child(parent) : tree.Root(); item; item = tree.NextSibling(item))
    if (tree.ItemText(item) == text) return item;
  return nullptr;
}

// A fresh folder in the temporary folder (on C:), removed with what the test put in it.
class FolderTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    m_base = std::string(temp) + "foldertree-" + std::to_string(GetCurrentProcessId()) + "\\";
    ASSERT_TRUE(CreateDirectoryA(m_base.c_str(), nullptr));
    for (const char* folder : {"alpha", "alpha\\beta", "gamma"}) MakeFolder(folder);
  }
  void TearDown() override {
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) RemoveDirectoryA(it->c_str());
    RemoveDirectoryA(m_base.c_str());
  }
  void MakeFolder(const std::string& relative) {
    m_made.push_back(m_base + relative);
    ASSERT_TRUE(CreateDirectoryA(m_made.back().c_str(), nullptr)) << m_made.back();
  }
  std::string m_base;
  std::vector<std::string> m_made;
};

TEST_F(FolderTreeTest, ShowsTheDrivesOfTheSetAndTheNetworkOnlyWithItsFlag) {
  RunTree([](CTreeDialog& d) {
    d.tree.Fill(d.Item(IDC_TREE), nullptr, kDriveC | kDriveZ | (1u << 16), true);  // Q: has no root
    EXPECT_EQ(ChildTexts(d.tree, nullptr), (std::vector<std::string>{"C:", "Z:", kNetworkRoot}));
    const TVITEMA drive = ItemOf(d.tree, d.tree.Root());
    EXPECT_EQ(drive.iImage, 3);  // DRIVE_FIXED
    EXPECT_EQ(drive.iSelectedImage, 3);
    EXPECT_EQ(drive.cChildren, 1);
    EXPECT_EQ(ItemOf(d.tree, ChildNamed(d.tree, nullptr, kNetworkRoot)).iImage, 7);
  });
  RunTree([](CTreeDialog& d) {
    d.tree.Fill(d.Item(IDC_TREE), nullptr, kDriveZ, false);
    EXPECT_EQ(ChildTexts(d.tree, nullptr), (std::vector<std::string>{"Z:"}));
  });
}

TEST_F(FolderTreeTest, OpensAPathByComponentsAndShowsItInTheList) {
  RunTree([&](CTreeDialog& d) {
    d.tree.Fill(d.Item(IDC_TREE), nullptr, kDriveC, true);
    d.tree.Link(&d.list);
    std::string upper = m_base + "ALPHA\\Beta";
    d.tree.OpenFolder(upper);
    const std::string expected = m_base + "alpha\\beta\\";
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, d.tree.SelectedPath().c_str(), -1,
                             expected.c_str(), -1), CSTR_EQUAL)
        << d.tree.SelectedPath();
    ASSERT_FALSE(d.list.shown.empty());
    EXPECT_EQ(d.list.shown.back(), d.tree.SelectedPath());
    const HTREEITEM beta = d.tree.Selected();
    EXPECT_EQ(d.tree.ItemText(beta), "beta");
    EXPECT_EQ(ItemOf(d.tree, beta).iSelectedImage, 0);
    EXPECT_EQ(ItemOf(d.tree, beta).iImage, 1);
    // A folder without subfolders loses its expand button.
    EXPECT_EQ(ItemOf(d.tree, beta).cChildren, 0);
    const HTREEITEM alpha = d.tree.Parent(beta);
    EXPECT_TRUE(ItemOf(d.tree, alpha).state & TVIS_EXPANDED);
    EXPECT_EQ(ChildTexts(d.tree, alpha), (std::vector<std::string>{"beta"}));

    // A path beginning with a backslash opens nothing.
    d.tree.OpenFolder("\\\\server\\share\\");
    EXPECT_EQ(d.tree.Selected(), beta);
  });
}

TEST_F(FolderTreeTest, RefreshReadsTheCurrentFolderAgainAndSelectsTheNamedChild) {
  RunTree([&](CTreeDialog& d) {
    d.tree.Fill(d.Item(IDC_TREE), nullptr, kDriveC, false);
    d.tree.Link(&d.list);
    d.tree.OpenFolder(m_base);
    const HTREEITEM base = d.tree.Selected();
    const std::vector<std::string> before = ChildTexts(d.tree, base);
    EXPECT_EQ(before.size(), 2u);
    MakeFolder("delta");
    d.tree.Refresh("DELTA", true);
    EXPECT_EQ(ChildTexts(d.tree, base).size(), 3u);
    EXPECT_EQ(d.tree.ItemText(d.tree.Selected()), "delta");
    EXPECT_EQ(d.list.shown.back(), d.tree.SelectedPath());
    EXPECT_EQ(d.list.shown.back().substr(d.list.shown.back().size() - 6), "delta\\");
  });
}

TEST_F(FolderTreeTest, TheNetworkRootClearsTheListAndWithoutANetworkLosesItsButton) {
  RunTree([](CTreeDialog& d) {
    d.tree.Fill(d.Item(IDC_TREE), nullptr, kDriveC, true);
    d.tree.Link(&d.list);
    const HTREEITEM network = ChildNamed(d.tree, nullptr, kNetworkRoot);
    d.tree.Select(network);
    EXPECT_EQ(d.list.cleared, 1);
    EXPECT_TRUE(d.list.shown.empty());
    EXPECT_EQ(d.tree.SelectedPath(), kNetworkRoot + "\\");
    // Wine has no network: the enumeration fails and the item shows no button.
    d.tree.Expand(network);
    EXPECT_EQ(d.tree.Child(network), nullptr);
    EXPECT_EQ(ItemOf(d.tree, network).cChildren, 0);
  });
}

TEST_F(FolderTreeTest, ReleaseDeletesEveryItem) {
  RunTree([&](CTreeDialog& d) {
    d.tree.Fill(d.Item(IDC_TREE), nullptr, kDriveC | kDriveZ, true);
    d.tree.OpenFolder(m_base + "alpha\\");
    d.tree.Release();
    EXPECT_EQ(d.tree.Root(), nullptr);
    EXPECT_EQ(d.tree.SelectedPath(), "");
  });
}

}  // namespace
