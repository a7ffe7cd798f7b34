"""Sealdesk's folder trees under Wine: the drives and network item of each
side's policy, folders read afresh at every expansion, and the folders opened
at start. Drive letters of other types (CD-ROM, removable, remote, RAM disk)
are added to the running prefix for the tests and removed again."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from guidriver import Session, WINE_RUN, driver

import test_sealdesk_window as window
from sealdesk_ui import *  # noqa: F401,F403 (texts and ids)

WINEDRIVE = os.environ["TESS_WINEDRIVE"]
NETWORK_ROOT = "マイ ネットワーク"
WM_KEYDOWN, VK_LEFT, VK_RIGHT = 0x100, 0x25, 0x27
# Letters the tests map; Q stays unmapped (no root directory: type 1).
TEST_DRIVES = {"R": "cdrom", "S": "removable", "T": "remote", "U": "ramdisk"}
UNMAPPED = "Q"
SETTLE_TIMEOUT = 30


def setUpModule():
    Path(os.environ["TESS_E2E_TMP"]).mkdir(parents=True, exist_ok=True)
    window.setUpModule()


def tearDownModule():
    window.tearDownModule()


def winedrive(*args):
    subprocess.run([WINE_RUN, WINEDRIVE, *args], check=True, timeout=120, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL)


class TreeTest(unittest.TestCase):
    """Each test drive is its own folder; the class maps and unmaps them."""

    @classmethod
    def setUpClass(cls):
        cls.drive_root = Path(tempfile.mkdtemp(prefix="drives-", dir=os.environ["TESS_E2E_TMP"]))
        cls.defined = []
        try:
            for letter, kind in TEST_DRIVES.items():
                folder = cls.drive_root / letter
                folder.mkdir()
                winedrive("define", letter, kind, str(folder))
                cls.defined.append(letter)
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        for letter in cls.defined:
            winedrive("remove", letter)
        shutil.rmtree(cls.drive_root, ignore_errors=True)

    def setUp(self):
        self.session = window.StubbedSession()
        self.addCleanup(self.session.close)
        for letter in TEST_DRIVES:
            for entry in (self.drive_root / letter).iterdir():
                shutil.rmtree(entry)

    def start(self, policy, *args):
        self.session.start_stub_with_policy(policy)
        program = window.install_sealdesk(self.session, "trees.exe")
        window.run(self.session, program, *args)
        return self.session.wait_window("trees.exe", MAIN_TITLE)["hwnd"]

    def tree(self, hwnd, control_id):
        return driver("treeview", hwnd, control_id)

    def roots(self, hwnd, control_id):
        return [node["text"] for node in self.tree(hwnd, control_id) if node["depth"] == 0]

    def path_of_selection(self, hwnd, control_id):
        """Texts from the root item down to the selected item, and whether each is expanded."""
        chain = []
        for node in self.tree(hwnd, control_id):
            del chain[node["depth"]:]
            chain.append(node)
            if node["selected"]:
                return [(n["text"], n["expanded"]) for n in chain]
        return []

    def children(self, hwnd, control_id, parent):
        nodes = self.tree(hwnd, control_id)
        start = next(i for i, n in enumerate(nodes) if n["depth"] == 0 and n["text"] == parent)
        result = []
        for node in nodes[start + 1:]:
            if node["depth"] == 0:
                break
            if node["depth"] == 1:
                result.append(node["text"])
        return result

    def collapse_selection(self, hwnd, control_id):
        driver("send", self.session.control(hwnd, control_id)["hwnd"], WM_KEYDOWN, VK_LEFT, 0)

    def expand_selection(self, hwnd, control_id):
        driver("send", self.session.control(hwnd, control_id)["hwnd"], WM_KEYDOWN, VK_RIGHT, 0)

    def wait_for(self, read, expected):
        deadline = time.monotonic() + SETTLE_TIMEOUT
        while (value := read()) != expected and time.monotonic() < deadline:
            time.sleep(0.3)
        self.assertEqual(value, expected)

    def test_each_tree_shows_exactly_the_drives_and_network_of_its_side(self):
        letters = "C" + UNMAPPED + "".join(TEST_DRIVES) + "Z"
        policy = (f"PolicyValid = 1\nPlainSideLetters = {letters}\nPlainSideNetwork = 1\n"
                  "SealedSideByKind = 1\nSealedSideKindMask = Cdrom | Network\nSealedSideNetwork = 0\n")
        hwnd = self.start(policy, "/C")
        # The unmapped letter has no root directory and is left out.
        self.assertEqual(self.roots(hwnd, PLAIN_TREE), ["C:", "R:", "S:", "T:", "U:", "Z:", NETWORK_ROOT])
        self.assertEqual(self.roots(hwnd, SEALED_TREE), ["R:", "T:"])
        # Closing Z:, opened at the current directory's drive, brings every drive into view.
        self.collapse_selection(hwnd, PLAIN_TREE)
        self.wait_for(lambda: self.path_of_selection(hwnd, PLAIN_TREE), [("Z:", False)])
        self.session.screenshot("sealdesk-tree-drives")

    def test_only_letters_of_the_policy_and_no_network_without_its_flag(self):
        hwnd = self.start("PolicyValid = 1\nPlainSideLetters = SZ\nSealedSideLetters = RU\nSealedSideNetwork = 1\n",
                          "/D")
        self.assertEqual(self.roots(hwnd, PLAIN_TREE), ["S:", "Z:"])
        self.assertEqual(self.roots(hwnd, SEALED_TREE), ["R:", "U:", NETWORK_ROOT])

    def test_a_preset_folder_opens_component_by_component_and_its_names_are_selected(self):
        (self.drive_root / "S" / "Outer" / "inner" / "leaf").mkdir(parents=True)
        (self.drive_root / "S" / "other").mkdir()
        for name in ("a.txt", "b.txt", "資料.txt"):
            (self.drive_root / "S" / "other" / name).write_bytes(b"x")
        cases = [
            ("encrypt: plain tree, any case", "/C", ["s:\\OUTER\\Inner\\"], PLAIN_TREE,
             [("S:", True), ("Outer", True), ("inner", True)], []),
            ("a missing component is passed over", "/C", ["S:\\missing\\Outer"], PLAIN_TREE,
             [("S:", True), ("Outer", True)], []),
            ("decrypt: sealed tree, names selected", "/D", ["S:\\other\\", "資料.txt", "missing.txt", "a.txt"],
             SEALED_TREE, [("S:", True), ("other", False)], ["a.txt", "資料.txt"]),
        ]
        for index, (what, option, arguments, tree, chain, selected) in enumerate(cases):
            with self.subTest(what):
                hwnd = self.start("PolicyValid = 1\nPlainSideLetters = SZ\nSealedSideLetters = SZ\n",
                                  option, *arguments)
                self.assertEqual(self.path_of_selection(hwnd, tree), chain)
                rows = driver("listview", hwnd, PLAIN_LIST if tree == PLAIN_TREE else SEALED_LIST)
                self.assertEqual([r["texts"][0] for r in rows if r["selected"]], selected)
                # The other side opens at the drive of the current directory (Z:).
                other = SEALED_TREE if tree == PLAIN_TREE else PLAIN_TREE
                self.assertEqual(self.path_of_selection(hwnd, other), [("Z:", True)])
                if index == 0:
                    self.session.screenshot("sealdesk-tree-preset")
                if selected:
                    self.session.screenshot("sealdesk-preset-names")
                self.session.close()
                self.session = window.StubbedSession()
                self.addCleanup(self.session.close)

    def test_expanding_reads_the_folder_again(self):
        drive = self.drive_root / "S"
        (drive / "first").mkdir()
        hwnd = self.start("PolicyValid = 1\nPlainSideLetters = SZ\nSealedSideLetters = Z\n", "/C", "S:\\")
        self.assertEqual(self.path_of_selection(hwnd, PLAIN_TREE), [("S:", True)])
        self.assertEqual(self.children(hwnd, PLAIN_TREE, "S:"), ["first"])
        self.collapse_selection(hwnd, PLAIN_TREE)
        (drive / "second").mkdir()
        (drive / "first").rmdir()
        self.expand_selection(hwnd, PLAIN_TREE)
        self.wait_for(lambda: self.children(hwnd, PLAIN_TREE, "S:"), ["second"])


if __name__ == "__main__":
    unittest.main()
