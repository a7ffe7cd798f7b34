"""Sealdesk's file list under Wine, hosted alone by FileListFixture on a folder
of known entries: rows, kind images, size and date texts, sorting by header
clicks, double-clicks, and column widths kept across restarts."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from guidriver import Session, WINE_RUN, driver, end_leftovers, win_path
from sfx import make_sfx

FIXTURE = os.environ["TESS_FILELIST_FIXTURE"]
KEYTOOL = os.environ["TESS_KEYTOOL"]
SEALTOOL = os.environ["TESS_SEALTOOL"]

LIST_ID = 1001
TITLE = "File list"
EXE = "filelist.exe"
PROFILE_SECTION = r"HKCU\Software\QRM\SealdeskFileListFixture\FileListCtrls"
FOLDER, FILE = "フォルダ", "ファイル"
FOLDER_IMAGE, PLAIN_IMAGE, SELF_DECRYPTING_IMAGE, SEALED_IMAGE = 1, 11, 12, 15
LVM_GETCOLUMNWIDTH, LVM_SETCOLUMNWIDTH, LVM_GETHEADER = 0x101D, 0x101E, 0x101F
WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON = 0x201, 0x202, 0x203, 1
WM_CHAR = 0x102

_root = None  # the listed folder, made once


def lparam(x, y):
    return (y << 16) | (x & 0xFFFF)


def local_text(seconds):
    return time.strftime("%Y/%m/%d %H:%M", time.localtime(seconds))


def setUpModule():
    """Folders `docs` and `sub` (holding inner.txt); an empty plain file, one of
    1,024 bytes, a sealed one (sealtool) and a self-decrypting one (sfxmaker);
    each with its own modification time."""
    global _root
    end_leftovers()
    os.makedirs(os.environ["TESS_E2E_TMP"], exist_ok=True)
    _root = Path(tempfile.mkdtemp(prefix="filelist-", dir=os.environ["TESS_E2E_TMP"]))
    work = _root / "work"
    listed = _root / "listed"
    (work / "keys").mkdir(parents=True)
    (listed / "docs").mkdir(parents=True)
    (listed / "sub").mkdir()
    (listed / "sub" / "inner.txt").write_bytes(b"inner")
    (listed / "plain.txt").write_bytes(b"")
    (listed / "big.bin").write_bytes(b"x" * 1024)
    (work / "sealed.txt").write_bytes(b"secret text " * 300)
    run = dict(check=True, timeout=300, stdin=subprocess.DEVNULL, capture_output=True)
    subprocess.run([WINE_RUN, KEYTOOL, "create", win_path(work / "keys"), "--bits", "2048"], **run)
    subprocess.run([WINE_RUN, SEALTOOL, "seal", win_path(work / "sealed.txt"), "--to", win_path(listed),
                    "--keys", win_path(work / "keys")], **run)
    (work / "packme").mkdir()
    (work / "packme" / "a.txt").write_bytes(b"packed")
    make_sfx(listed / "packed.exe", folder=work / "packme")
    # Folders date from 2024 with docs the newer, files from 2025 with sizes in the reverse order.
    times = {"sub": 1704100000, "docs": 1706800000, "big.bin": 1740000000, "plain.txt": 1740100000,
             "packed.exe": 1735700000, "sealed.txt": 1737000000}
    for name, seconds in times.items():
        os.utime(listed / name, (seconds, seconds))


def tearDownModule():
    shutil.rmtree(_root, ignore_errors=True)


def delete_profile():
    subprocess.run([WINE_RUN, "reg", "delete", PROFILE_SECTION, "/f"], timeout=120, stdin=subprocess.DEVNULL,
                   capture_output=True)


class FileListTest(unittest.TestCase):
    def setUp(self):
        delete_profile()
        self.addCleanup(delete_profile)
        self.session = Session()
        self.addCleanup(self.session.close)
        self.program = self.session.copy_program(FIXTURE, EXE)
        shutil.copyfile(Path(FIXTURE).with_name("z4ud.dll"), self.session.folder / "z4ud.dll")

    def start(self, *names):
        process = subprocess.Popen([WINE_RUN, str(self.program), win_path(_root / "listed"), *names],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.session.processes.append(process)
        self.window = self.session.wait_window(EXE, TITLE, timeout=30000)["hwnd"]
        self.list = self.session.control(self.window, LIST_ID)["hwnd"]

    def close(self):
        driver("close", self.window)
        self.session.wait_exit(EXE, timeout=30000)

    def rows(self):
        return driver("listview", self.window, LIST_ID)

    def names(self):
        return [row["texts"][0] for row in self.rows()]

    def send(self, hwnd, message, wparam, lparam_):
        return driver("send", hwnd, message, wparam, lparam_)[0]["result"]

    def widths(self):
        return [self.send(self.list, LVM_GETCOLUMNWIDTH, column, 0) for column in range(4)]

    def click_header(self, column):
        header = self.send(self.list, LVM_GETHEADER, 0, 0)
        widths = self.widths()
        x = sum(widths[:column]) + widths[column] // 2
        self.send(header, WM_LBUTTONDOWN, MK_LBUTTON, lparam(x, 8))
        self.send(header, WM_LBUTTONUP, 0, lparam(x, 8))

    def double_click(self, name):
        row = next(r for r in self.rows() if r["texts"][0] == name)
        x, y = (row["left"] + row["right"]) // 2, (row["top"] + row["bottom"]) // 2
        self.send(self.list, WM_LBUTTONDBLCLK, MK_LBUTTON, lparam(x, y))

    def test_folders_first_then_files_with_kind_images_sizes_and_dates(self):
        self.start()
        listed = _root / "listed"
        sfx_kb = f"{(listed / 'packed.exe').stat().st_size // 1024 + 1}KB"
        sealed_kb = f"{(listed / 'sealed.txt').stat().st_size // 1024 + 1}KB"
        expected = [
            ("docs", "", FOLDER, FOLDER_IMAGE),
            ("sub", "", FOLDER, FOLDER_IMAGE),
            ("big.bin", "2KB", FILE, PLAIN_IMAGE),
            ("packed.exe", sfx_kb, FILE, SELF_DECRYPTING_IMAGE),
            ("plain.txt", "1KB", FILE, PLAIN_IMAGE),
            ("sealed.txt", sealed_kb, FILE, SEALED_IMAGE),
        ]
        rows = self.rows()
        self.assertEqual([(r["texts"][0], r["texts"][1], r["texts"][2], r["image"]) for r in rows], expected)
        self.assertEqual([r["texts"][3] for r in rows],
                         [local_text((listed / r["texts"][0]).stat().st_mtime) for r in rows])

    def test_header_clicks_sort_and_a_second_click_reverses_everything(self):
        self.start()
        self.click_header(1)
        self.assertEqual(self.names(), ["docs", "sub", "plain.txt", "big.bin", "sealed.txt", "packed.exe"])
        self.click_header(1)
        self.assertEqual(self.names(), ["packed.exe", "sealed.txt", "big.bin", "plain.txt", "sub", "docs"])
        self.session.screenshot("file-list-size-descending")
        self.click_header(3)
        self.assertEqual(self.names(), ["sub", "docs", "packed.exe", "sealed.txt", "big.bin", "plain.txt"])
        self.session.screenshot("file-list-date-ascending")
        self.click_header(0)
        self.assertEqual(self.names(), ["docs", "sub", "big.bin", "packed.exe", "plain.txt", "sealed.txt"])

    def test_double_click_opens_a_folder_row_and_ignores_a_file_row(self):
        self.start()
        before = self.rows()
        self.double_click("plain.txt")
        self.assertEqual([r["texts"] for r in self.rows()], [r["texts"] for r in before])
        self.double_click("sub")
        self.assertEqual(self.names(), ["inner.txt"])

    def selected(self):
        return [r["texts"][0] for r in self.rows() if r["selected"]]

    def test_names_select_their_rows_and_empty_or_unknown_names_are_passed_over(self):
        self.start("plain.txt", "", "missing.txt", "SUB")  # the label search ignores case
        self.assertEqual(self.selected(), ["sub", "plain.txt"])

    def test_selected_rows_stay_selected_through_a_sort_and_typing_selects_by_name(self):
        self.start("plain.txt", "sub")
        self.click_header(1)
        self.click_header(1)
        self.assertEqual(self.selected(), ["plain.txt", "sub"])
        self.send(self.list, WM_CHAR, ord("b"), 1)  # lParam: a repeat count of 1, as typed
        self.assertEqual(self.selected(), ["big.bin"])

    def test_column_widths_come_back_after_a_restart_unless_the_count_differs(self):
        self.start()
        defaults = self.widths()
        self.assertEqual(len(set(defaults)), 3, defaults)  # 3w, 2w, 3w, 4w
        for column, width in enumerate((91, 92, 93, 94)):
            self.send(self.list, LVM_SETCOLUMNWIDTH, column, width)
        self.close()
        self.start()
        self.assertEqual(self.widths(), [91, 92, 93, 94])
        self.close()
        # Three widths stored for four columns: ignored.
        subprocess.run([WINE_RUN, "reg", "add", PROFILE_SECTION, "/v", str(LIST_ID), "/t", "REG_BINARY", "/d",
                        "03000000" + "5a000000" * 3, "/f"], check=True, timeout=120, stdin=subprocess.DEVNULL,
                       capture_output=True)
        self.start()
        self.assertEqual(self.widths(), defaults)


if __name__ == "__main__":
    unittest.main()
