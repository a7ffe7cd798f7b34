// CDiskObject on the real file system under Windows (Wine with code page 932).
#include "DiskObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "UniqueHandle.h"
#include "WinTestSupport.h"

namespace {

// Every test works in a fresh folder that is also the current directory.
class DiskObjectTest : public testing::Test {
 protected:
  void SetUp() override {
    m_saved = CurrentDirectory();
    std::string folder = m_temp.Path("");
    folder.pop_back();
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    m_base = CurrentDirectory();  // as the system spells it
  }
  void TearDown() override { SetCurrentDirectoryA(m_saved.c_str()); }

  std::string At(const std::string& relative) const { return m_base + "\\" + relative; }
  std::string WithBase(const std::string& text) const { return Expand(text, "base", m_base); }

  TempFolder m_temp;
  std::string m_saved;
  std::string m_base;
  CDiskObject m_disk;
};

TEST_F(DiskObjectTest, NormalizeFolderForms) {
  struct Case {
    const char* what;
    const char* folder;
    const char* expected;
  };
  const Case cases[] = {
      {"drive path with slashes, no final separator", "C:/Data/Sub", "C:\\Data\\Sub\\"},
      {"already ends with a backslash", "C:\\Data\\", "C:\\Data\\"},
      {"mixed separators", "C:\\Data/Sub/", "C:\\Data\\Sub\\"},
      {"drive root", "C:", "C:\\"},
      {"network path keeps its form", "\\\\server\\share\\dir", "\\\\server\\share\\dir\\"},
      {"network path with slashes", "//server/share", "\\\\server\\share\\"},
      {"Shift-JIS name ending in a 0x5C byte", "C:\\Data\\" HYOU, "C:\\Data\\" HYOU "\\"},
      {"Shift-JIS name already followed by a backslash", "C:\\" SO "\\", "C:\\" SO "\\"},
      {"relative folder is made absolute", "Sub/" HYOU, "{base}\\Sub\\" HYOU "\\"},
      {"empty is the current directory", "", "{base}\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = c.folder;
    m_disk.NormalizeFolder(folder);
    EXPECT_EQ(folder, WithBase(c.expected));
    EXPECT_EQ(m_disk.GetErrorText(), "");
  }
}

// The parent steps of QualifyPath move through real folders, so these run two
// levels below a drive root.
class QualifyPathTest : public testing::Test {
 protected:
  void SetUp() override {
    m_saved = CurrentDirectory();
    m_drive = m_saved.substr(0, 2);
    ASSERT_EQ(m_drive[1], ':');
    m_top = m_drive + "\\tess-qualify-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(m_top.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((m_top + "\\inner").c_str(), nullptr));
  }
  void TearDown() override {
    SetCurrentDirectoryA(m_saved.c_str());
    RemoveTree(m_top);
  }

  std::string m_saved, m_drive, m_top;
};

TEST_F(QualifyPathTest, MakesPathsAbsoluteAndKeepsTheCurrentDirectory) {
  struct Case {
    const char* what;
    const char* current;  // "{top}\inner" or the drive root
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"one parent step from two levels below the root", "{top}\\inner", "..\\Name\\file.txt", "{top}\\Name\\file.txt"},
      {"parent step written with slashes", "{top}\\inner", "../Name/file.txt", "{top}\\Name\\file.txt"},
      {"two parent steps reach the root", "{top}\\inner", "..\\..\\file.txt", "{drive}\\file.txt"},
      {"parent step ending at a folder", "{top}\\inner", "..\\", "{top}\\"},
      {"plain relative path", "{top}\\inner", "Sub\\file.txt", "{top}\\inner\\Sub\\file.txt"},
      {"leading backslash takes the drive", "{top}\\inner", "\\Dir\\file.txt", "{drive}\\Dir\\file.txt"},
      {"drive path is unchanged", "{top}\\inner", "Q:\\abs\\file.txt", "Q:\\abs\\file.txt"},
      {"network path is unchanged", "{top}\\inner", "\\\\server\\share\\f", "\\\\server\\share\\f"},
      {"relative Shift-JIS name", "{top}\\inner", HYOU "\\" SO, "{top}\\inner\\" HYOU "\\" SO},
      {"relative to the drive root", "{drive}\\", "file.txt", "{drive}\\file.txt"},
      {"parent step at the drive root", "{drive}\\", "..\\file.txt", "{drive}\\file.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto expand = [this](const char* text) { return Expand(Expand(text, "top", m_top), "drive", m_drive); };
    ASSERT_TRUE(SetCurrentDirectoryA(expand(c.current).c_str()));
    const std::string before = CurrentDirectory();
    CDiskObject disk;
    std::string path = c.path;
    disk.QualifyPath(path);
    EXPECT_EQ(path, expand(c.expected));
    EXPECT_EQ(CurrentDirectory(), before);
    EXPECT_EQ(disk.GetErrorText(), "");
  }
}

// A job on another thread may rely on the current directory (or on nobody
// changing it under its relative paths) while these operations run.
TEST_F(DiskObjectTest, OperationsNeverChangeTheCurrentDirectory) {
  ASSERT_TRUE(CreateDirectoryA(At("inner").c_str(), nullptr));
  struct Shared {
    std::string base;
    volatile LONG done = 0;
  } shared{m_base};
  const auto work = [](void* p) -> DWORD {
    auto* shared = static_cast<Shared*>(p);
    CDiskObject disk;
    for (int i = 0; i < 300; ++i) {
      std::string path = "..\\..\\x.txt";
      disk.QualifyPath(path);
      disk.CreateFolderTree(shared->base + "\\tree\\" + std::to_string(i % 7) + "\\leaf");
      disk.IsExistingFolder(shared->base + "\\inner");
      disk.IsExistingFolder(shared->base + "\\missing");
    }
    InterlockedExchange(&shared->done, 1);
    return 0;
  };
  const CKernelHandle thread(CreateThread(nullptr, 0, work, &shared, 0, nullptr));
  ASSERT_TRUE(thread);
  int changes = 0;
  while (InterlockedCompareExchange(&shared.done, 0, 0) == 0) {
    if (CurrentDirectory() != m_base) ++changes;
  }
  EXPECT_EQ(WaitForSingleObject(thread.Get(), 60000), WAIT_OBJECT_0);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(FolderExists(At("tree\\6\\leaf")));
}

TEST_F(DiskObjectTest, FolderAndNameParts) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\Data\\report.exe", "C:\\Data", "report.exe"},
      {"C:/Data/report.exe", "C:\\Data", "report.exe"},
      {"C:\\Data\\", "C:\\Data", ""},
      {"C:\\" HYOU, "C:", HYOU},
      {"C:\\" HYOU "\\x.txt", "C:\\" HYOU, "x.txt"},
      {"x.txt", "{base}", "x.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(m_disk.FolderPart(c.path), WithBase(c.folder));
    EXPECT_EQ(m_disk.NamePart(c.path), WithBase(c.name));
  }
}

TEST_F(DiskObjectTest, CreateFolderTreeCreatesOnlyTheMissingLevels) {
  struct Case {
    const char* what;
    const char* existing;  // levels made beforehand, with a marker file in the deepest
    const char* folder;
    std::vector<const char*> levels;  // every level that must exist afterwards
  };
  const Case cases[] = {
      {"first three levels exist", "a\\b\\c", "{base}\\a\\b\\c\\d\\e", {"a\\b\\c", "a\\b\\c\\d", "a\\b\\c\\d\\e"}},
      {"slashes, no final separator", nullptr, "{base}/s1/s2", {"s1", "s1\\s2"}},
      {"Shift-JIS levels ending in 0x5C", HYOU, "{base}\\" HYOU "\\" SO "\\x", {HYOU "\\" SO, HYOU "\\" SO "\\x"}},
      {"relative path", nullptr, "rel\\one\\", {"rel", "rel\\one"}},
      {"every level exists", "done\\x", "{base}\\done\\x\\", {"done\\x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string marker;
    if (c.existing) {
      ASSERT_EQ(m_disk.CreateFolderTree(At(c.existing)), 1);
      marker = At(std::string(c.existing) + "\\marker");
      ASSERT_TRUE(MakeFile(marker, "kept"));
    }
    EXPECT_EQ(m_disk.CreateFolderTree(WithBase(c.folder)), 1);
    EXPECT_EQ(m_disk.GetErrorText(), "");
    for (const char* level : c.levels) EXPECT_TRUE(FolderExists(At(level))) << level;
    if (c.existing) {
      EXPECT_EQ(FileContent(marker), "kept");
    }
    EXPECT_EQ(CurrentDirectory(), m_base);
  }
}

TEST_F(DiskObjectTest, CreateFolderTreeFailureKeepsTheLevelsMade) {
  ASSERT_TRUE(CreateDirectoryA(At("f1").c_str(), nullptr));
  ASSERT_TRUE(MakeFile(At("f1\\blocker"), "file"));
  struct Case {
    const char* what;
    const char* folder;
    const char* failing;  // the level the error text names
    DWORD code;
    std::vector<const char*> made;
  };
  const Case cases[] = {
      {"invalid name in the middle", "{base}\\m1\\m2\\bad<name\\x", "{base}\\m1\\m2\\bad<name", ERROR_INVALID_NAME,
       {"m1", "m1\\m2"}},
      {"a file where a folder should be", "{base}\\f1\\blocker\\x", "{base}\\f1\\blocker", ERROR_ALREADY_EXISTS, {"f1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(m_disk.CreateFolderTree(WithBase(c.folder)), 0);
    EXPECT_EQ(m_disk.GetErrorText(), SystemText(c.code) + " " + WithBase(c.failing));
    for (const char* level : c.made) EXPECT_TRUE(FolderExists(At(level))) << level;
    EXPECT_EQ(CurrentDirectory(), m_base);
  }
}

TEST_F(DiskObjectTest, EmptyPathArguments) {
  const std::string file = At("present.txt");
  ASSERT_TRUE(MakeFile(file, "x"));
  const std::vector<std::pair<const char*, std::function<bool(CDiskObject&)>>> internalErrors = {
      {"CreateFolderTree", [](CDiskObject& d) { return d.CreateFolderTree("") != 0; }},
      {"CopyIntoFolder without source", [&](CDiskObject& d) { return d.CopyIntoFolder("", m_base, file) != 0; }},
      {"CopyIntoFolder without destination", [&](CDiskObject& d) { return d.CopyIntoFolder(file, m_base, "") != 0; }},
      {"RemoveFile", [](CDiskObject& d) { return d.RemoveFile("") != 0; }},
      {"IsExistingFile", [](CDiskObject& d) { return d.IsExistingFile(""); }},
      {"IsExistingFolder", [](CDiskObject& d) { return d.IsExistingFolder(""); }},
  };
  for (const auto& [what, call] : internalErrors) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(call(m_disk));
    EXPECT_EQ(m_disk.GetErrorText(), CDiskObject::kInternalError);
  }
  // MoveToFile refuses empty arguments silently, clearing an earlier error.
  for (const auto& [source, destination] : {std::pair<std::string, std::string>{"", file}, {file, ""}}) {
    ASSERT_EQ(m_disk.RemoveFile(""), 0);
    EXPECT_EQ(m_disk.MoveToFile(source, destination), 0);
    EXPECT_EQ(m_disk.GetErrorText(), "");
  }
  EXPECT_EQ(FileContent(file), "x");
}

TEST_F(DiskObjectTest, ExistenceTests) {
  ASSERT_TRUE(CreateDirectoryA(At("folder").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(At(HYOU).c_str(), nullptr));
  ASSERT_TRUE(MakeFile(At("file.txt"), "x"));
  ASSERT_TRUE(MakeFile(At(HYOU "\\" SO ".txt"), "x"));
  struct Case {
    const char* path;
    bool file;
    bool folder;
  };
  const Case cases[] = {
      {"{base}\\file.txt", true, false},     {"file.txt", true, false},
      {"{base}/" HYOU "/" SO ".txt", true, false}, {"{base}\\folder", false, true},
      {"{base}/folder/", false, true},       {HYOU, false, true},
      {"{base}\\missing", false, false},     {"{base}\\missing\\deeper", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(m_disk.IsExistingFile(WithBase(c.path)), c.file);
    EXPECT_EQ(m_disk.IsExistingFolder(WithBase(c.path)), c.folder);
    EXPECT_EQ(CurrentDirectory(), m_base);
  }
}

TEST_F(DiskObjectTest, MoveToFileRules) {
  struct Case {
    const char* what;
    const char* source;       // made with the content "moved" unless missing is set
    const char* destination;  // relative to the case's folder
    const char* existing;     // content of a destination made beforehand, or null
    bool missing;
    int result;
    DWORD code;  // expected error code, 0 for no error text
  };
  const Case cases[] = {
      {"into an existing folder", "s.txt", "out\\d.txt", nullptr, false, 1, 0},
      {"replaces an existing destination", "s.txt", "out\\d.txt", "old", false, 1, 0},
      {"Shift-JIS names", HYOU ".txt", "out\\" SO "\\" HYOU ".txt", nullptr, false, 1, 0},
      {"destination folder missing", "s.txt", "none\\d.txt", nullptr, false, 0, ERROR_PATH_NOT_FOUND},
      {"source missing", "s.txt", "out\\d.txt", nullptr, true, 0, ERROR_FILE_NOT_FOUND},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = "row" + std::to_string(row++);
    ASSERT_EQ(m_disk.CreateFolderTree(At(folder + "\\out\\" SO)), 1);
    const std::string source = At(folder + "\\" + c.source);
    const std::string destination = At(folder + "\\" + c.destination);
    if (!c.missing) {
      ASSERT_TRUE(MakeFile(source, "moved"));
    }
    if (c.existing) {
      ASSERT_TRUE(MakeFile(destination, c.existing));
    }

    // The source is given relative to the current directory.
    EXPECT_EQ(m_disk.MoveToFile(folder + "/" + c.source, destination), c.result);
    EXPECT_EQ(m_disk.GetErrorText(), c.code ? SystemText(c.code) + " " + source : "");
    if (c.result) {
      EXPECT_FALSE(PathExists(source));
      EXPECT_EQ(FileContent(destination), "moved");
    } else {
      EXPECT_EQ(PathExists(source), !c.missing);
      EXPECT_EQ(FileContent(destination), c.existing ? c.existing : "");
    }
  }
}

TEST_F(DiskObjectTest, MoveOntoItselfKeepsTheFile) {
  const std::string file = At("same.txt");
  ASSERT_TRUE(MakeFile(file, "content"));
  for (const std::string& destination : {file, std::string("same.txt"), At("SAME.TXT")}) {
    SCOPED_TRACE(destination);
    EXPECT_EQ(m_disk.MoveToFile(file, destination), 0);
    EXPECT_NE(m_disk.GetErrorText(), "");
    EXPECT_EQ(FileContent(file), "content");
  }
}

TEST_F(DiskObjectTest, CopyIntoFolderAndRemoveFile) {
  const std::string source = At("src.txt");
  const std::string target = At("c1\\" HYOU "\\copy.txt");
  ASSERT_TRUE(MakeFile(source, "first"));
  // Creates the destination's folder tree, then replaces what it copied before.
  for (const char* content : {"first", "second"}) {
    SCOPED_TRACE(content);
    ASSERT_TRUE(MakeFile(source, content));
    EXPECT_EQ(m_disk.CopyIntoFolder("src.txt", "c1/" HYOU, target), 1);
    EXPECT_EQ(m_disk.GetErrorText(), "");
    EXPECT_EQ(FileContent(target), content);
    EXPECT_EQ(FileContent(source), content);
  }
  EXPECT_EQ(m_disk.CopyIntoFolder(At("absent.txt"), m_base, At("x.txt")), 0);
  EXPECT_EQ(m_disk.GetErrorText(), SystemText(ERROR_FILE_NOT_FOUND) + " " + At("absent.txt"));

  EXPECT_EQ(m_disk.RemoveFile("c1\\" HYOU "\\copy.txt"), 1);
  EXPECT_EQ(m_disk.GetErrorText(), "");
  EXPECT_FALSE(PathExists(target));
  EXPECT_EQ(m_disk.RemoveFile("c1/" HYOU "/copy.txt"), 0);
  EXPECT_EQ(m_disk.GetErrorText(), SystemText(ERROR_FILE_NOT_FOUND) + " " + target);
}

// Byte order of code page 932 names: std::string compares as unsigned char.
std::vector<std::string> InByteOrder(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Prefixed(const std::string& prefix, const std::vector<std::string>& names) {
  std::vector<std::string> result;
  for (const std::string& name : names) result.push_back(prefix + name);
  return result;
}

TEST_F(DiskObjectTest, ListFilesSortedInByteOrderWithoutFolders) {
  // Locale rules would order these differently (case, "_", numbers).
  const std::vector<std::string> names = {"b.txt", "A.txt", "_x.txt", "Z.txt", "10.txt", "9.txt",
                                          "\x82\xA0.txt", HYOU ".txt", "a" SO ".txt"};
  ASSERT_EQ(m_disk.CreateFolderTree(At("list\\sub.txt")), 1);
  ASSERT_EQ(m_disk.CreateFolderTree(At("list\\" HYOU)), 1);
  for (const std::string& name : names) ASSERT_TRUE(MakeFile(At("list\\" + name), name));
  const std::string folder = At("list\\");

  struct Case {
    const char* what;
    const char* filter;
    std::string folderArgument;
    int fullPath;
    std::vector<std::string> before;
    std::vector<std::string> expected;
  };
  std::vector<std::string> withPrevious = names;
  withPrevious.push_back("M.txt");
  const Case cases[] = {
      {"names", "*.*", folder, 0, {}, InByteOrder(names)},
      {"full paths", "*.*", folder, 1, {}, Prefixed(folder, InByteOrder(names))},
      {"full paths from a relative folder with slashes", "*.*", "list/", 1, {},
       Prefixed(folder, InByteOrder(names))},
      {"filter", "9*", folder, 0, {}, {"9.txt"}},
      {"filter matching nothing", "*.none", folder, 0, {}, {}},
      {"merged into a list in order", "*.txt", folder, 0, {"M.txt"}, InByteOrder(withPrevious)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> list = c.before;
    EXPECT_EQ(m_disk.ListFilesSorted(c.filter, c.folderArgument, list, c.fullPath), 1);
    EXPECT_EQ(list, c.expected);
    EXPECT_EQ(m_disk.GetErrorText(), "");
  }

  std::vector<std::string> list = {"kept"};
  EXPECT_EQ(m_disk.ListFilesSorted("*.*", At("missing"), list, 1), 0);
  EXPECT_EQ(m_disk.GetErrorText(), SystemText(ERROR_PATH_NOT_FOUND) + " " + At("missing\\*.*"));
  EXPECT_EQ(list, std::vector<std::string>{"kept"});
}

TEST_F(DiskObjectTest, RecursiveListings) {
  const std::map<std::string, std::vector<std::string>> files = {
      {"tree\\", {"b.txt", "A.txt"}},
      {"tree\\one\\", {"x.txt"}},
      {"tree\\one\\deep\\", {"y.txt", "B.txt"}},
      {"tree\\one\\deep\\deeper\\", {}},
      {"tree\\two\\", {}},
      {"tree\\" HYOU "\\", {"z.txt"}},
  };
  for (const auto& [folder, names] : files) {
    ASSERT_EQ(m_disk.CreateFolderTree(At(folder)), 1);
    for (const std::string& name : names) ASSERT_TRUE(MakeFile(At(folder + name), name));
  }

  std::vector<std::string> folders = {"kept"};
  ASSERT_EQ(m_disk.ListFoldersRecursive("tree", folders), 1);
  EXPECT_EQ(m_disk.GetErrorText(), "");
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders.front(), "kept");
  folders.erase(folders.begin());
  // Every folder below the top, once, each ending with a backslash.
  std::vector<std::string> expectedFolders;
  for (const auto& entry : files)
    if (entry.first != "tree\\") expectedFolders.push_back(At(entry.first));
  EXPECT_EQ(InByteOrder(folders), InByteOrder(expectedFolders));
  // Depth first: a folder's descendants follow it directly.
  for (std::size_t i = 0; i < folders.size(); ++i) {
    std::size_t j = i + 1;
    while (j < folders.size() && folders[j].rfind(folders[i], 0) == 0) ++j;
    for (std::size_t k = j; k < folders.size(); ++k) EXPECT_NE(folders[k].rfind(folders[i], 0), 0u) << folders[k];
  }

  // The top folder's files, then those of each folder in the walk's order.
  std::vector<std::string> expectedFiles = {"kept"};
  std::vector<std::string> walk = {At("tree\\")};
  walk.insert(walk.end(), folders.begin(), folders.end());
  for (const std::string& folder : walk) {
    const auto names = InByteOrder(files.at(folder.substr(m_base.size() + 1)));
    for (const std::string& name : names) expectedFiles.push_back(folder + name);
  }
  for (const char* argument : {"tree", "{base}/tree/"}) {
    SCOPED_TRACE(argument);
    std::vector<std::string> list = {"kept"};
    EXPECT_EQ(m_disk.ListFilesRecursive(WithBase(argument), list), 1);
    EXPECT_EQ(m_disk.GetErrorText(), "");
    EXPECT_EQ(list, expectedFiles);
  }

  std::vector<std::string> empty;
  EXPECT_EQ(m_disk.ListFilesRecursive(At("tree\\two"), empty), 1);
  EXPECT_EQ(m_disk.GetErrorText(), "");
  EXPECT_TRUE(empty.empty());
}

TEST_F(DiskObjectTest, RecursiveListingsOfAMissingFolder) {
  const std::string expected = SystemText(ERROR_PATH_NOT_FOUND) + " " + At("missing\\*.*");
  std::vector<std::string> list;
  EXPECT_EQ(m_disk.ListFilesRecursive(At("missing"), list), 0);
  EXPECT_EQ(m_disk.GetErrorText(), expected);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(m_disk.ListFoldersRecursive("missing", list), 0);
  EXPECT_EQ(m_disk.GetErrorText(), expected);
  EXPECT_TRUE(list.empty());
}

}  // namespace
