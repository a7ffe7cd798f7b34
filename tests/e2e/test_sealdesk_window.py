"""Sealdesk under Wine: the start-up checks in their order, the main window's
pages in the three modes, its layout, splitter, version box and private message.
The resident manager is played by residentstub."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from guidriver import DriverError, Session, WINE_RUN, driver, end_leftovers, win_path

from sealdesk_ui import *  # noqa: F401,F403 (texts and ids)

RESIDENTSTUB = os.environ["TESS_RESIDENTSTUB"]
KEYTOOL = os.environ["TESS_KEYTOOL"]
PAYLOADTOOL = os.environ["TESS_PAYLOADTOOL"]
READY_TIMEOUT = 60
KEY_FILES = ("TessBRRN.drv", "TessDRUN.sys")
ALLOWING_POLICY = "PolicyValid = 1\nSelfDecryptAllowed = 1\nPlainSideLetters = CZ\nSealedSideLetters = CZ\n"

_keys = None  # a folder with key files made once by keytool


def setUpModule():
    global _keys
    end_leftovers()
    _keys = Path(tempfile.mkdtemp(prefix="sealdesk-keys-", dir=os.environ["TESS_E2E_TMP"]))
    subprocess.run([WINE_RUN, KEYTOOL, "create", win_path(_keys), "--bits", "2048"], check=True, timeout=300,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)


def tearDownModule():
    shutil.rmtree(_keys, ignore_errors=True)


def install_sealdesk(session, name, keys=KEY_FILES, cut=0):
    """Sealdesk.exe copied as `name` with z4ud.dll and the given key files;
    `cut` bytes taken off its end."""
    program = session.copy_program(SEALDESK, name)
    shutil.copyfile(Path(SEALDESK).with_name("z4ud.dll"), session.folder / "z4ud.dll")
    for key in keys:
        shutil.copyfile(_keys / key, session.folder / key)
    if cut:
        data = program.read_bytes()
        program.write_bytes(data[:-cut])
    return program


def run(session, program, *args):
    session.exe_names.add(Path(program).name)
    process = subprocess.Popen([WINE_RUN, str(program), *args], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    session.processes.append(process)
    return process


class StubbedSession(Session):
    """A session with residentstub holding the manager's objects until close()."""

    def start_stub(self, *args):
        self.exe_names.add("residentstub.exe")
        output = self.folder / "stub.out"
        with open(output, "wb") as out:
            process = subprocess.Popen([WINE_RUN, RESIDENTSTUB, *args], stdout=out, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL)
        self.processes.append(process)
        deadline = time.monotonic() + READY_TIMEOUT
        while "residentstub: ready" not in output.read_text(errors="replace"):
            if process.poll() is not None or time.monotonic() > deadline:
                said = output.read_text(errors="replace").strip()
                raise AssertionError(f"residentstub {args} never became ready (status {process.poll()}): {said!r}")
            time.sleep(0.2)
        self.stub = process

    def start_stub_with_policy(self, policy_text, *args):
        policy = self.folder / "policy.txt"
        policy.write_text(policy_text)
        self.start_stub("--policy", win_path(policy), *args)

    def close(self):
        if getattr(self, "stub", None) and self.stub.poll() is None:
            subprocess.run([WINE_RUN, RESIDENTSTUB, "stop"], timeout=120, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                self.stub.wait(timeout=60)
            except subprocess.TimeoutExpired:
                pass
        super().close()


class BuiltProgramTest(unittest.TestCase):
    def test_carries_unsealer_once_and_its_reference_copy_lies_beside_it(self):
        session = Session()
        self.addCleanup(session.close)
        info = subprocess.run([WINE_RUN, PAYLOADTOOL, "info", win_path(SEALDESK)], capture_output=True, timeout=120,
                              stdin=subprocess.DEVNULL, check=True).stdout.decode(errors="replace")
        self.assertIn("name: Unsealer.exe", info)
        body = session.folder / "carried.exe"
        subprocess.run([WINE_RUN, PAYLOADTOOL, "extract", win_path(SEALDESK), win_path(body)], timeout=120,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
        reference = Path(SEALDESK).with_name("Unsealer.EXE").read_bytes()
        self.assertEqual(body.read_bytes(), reference)
        # The container follows the linked program directly: appended once, not twice.
        bare = Path(SEALDESK).with_name("Sealdesk.bare.exe").read_bytes()
        self.assertTrue(Path(SEALDESK).read_bytes().startswith(bare))
        self.assertLess(len(Path(SEALDESK).read_bytes()), len(bare) + 2 * len(reference))


class StartupRefusalTest(unittest.TestCase):
    """Each check of the start-up table, each in a situation that passes the checks before it."""

    def setUp(self):
        self.session = StubbedSession()
        self.addCleanup(self.session.close)

    def expect_refusal(self, program, args, text, shot=None):
        process = run(self.session, program, *args)
        box = self.session.wait_msgbox(program.name)
        self.assertEqual((box["title"], box["text"]), (CAPTION, text))
        self.assertNotIn(MAIN_TITLE, [w["title"] for w in self.session.windows(program.name)])
        if shot:
            self.session.screenshot(shot)
        self.session.answer(box["hwnd"], "ok")
        process.wait(timeout=30)

    def test_without_manager_key_and_mutex_message_115(self):
        program = install_sealdesk(self.session, "nomanager.exe")
        self.expect_refusal(program, ["/C"], NO_RESIDENT_MANAGER, "sealdesk-no-manager")

    def test_checks_after_the_manager_in_their_order(self):
        self.session.start_stub("--no-section")
        cases = [
            ("missing key file beats a bad command line", dict(keys=KEY_FILES[:1]), ["/X"], NO_KEY_FILES),
            ("no key files at all", dict(keys=()), ["/C"], NO_KEY_FILES),
            ("copy without its Unsealer container", dict(cut=64), ["/C"], NOT_STARTED_BY_PRODUCT),
            ("no option", {}, [], NOT_STARTED_BY_PRODUCT),
            ("unknown option", {}, ["/X"], NOT_STARTED_BY_PRODUCT),
            ("folder without option", {}, ["C:\\"], NOT_STARTED_BY_PRODUCT),
        ]
        for index, (what, install, args, text) in enumerate(cases):
            with self.subTest(what):
                program = install_sealdesk(self.session, f"refused{index}.exe", **install)
                self.expect_refusal(program, args, text)
                for key in KEY_FILES:
                    (self.session.folder / key).unlink(missing_ok=True)


class StartupAcceptTest(unittest.TestCase):
    def setUp(self):
        self.session = StubbedSession()
        self.addCleanup(self.session.close)

    def test_manager_registry_key_alone_is_enough(self):
        self.session.start_stub("--no-section", "--manager-key", "--no-mutex")
        program = install_sealdesk(self.session, "keyonly.exe")
        run(self.session, program, "/C")
        window = self.session.wait_window("keyonly.exe", MAIN_TITLE)
        self.session.click(window["hwnd"], IDCANCEL)
        self.session.wait_exit("keyonly.exe")

    def test_self_decrypt_mode_without_the_right_ends_with_106_and_status_0(self):
        self.session.start_stub("--no-section")
        program = install_sealdesk(self.session, "noright.exe")
        process = run(self.session, program, "/E")
        box = self.session.wait_msgbox("noright.exe")
        self.assertEqual((box["title"], box["text"]), (CAPTION, NO_SELF_DECRYPT_RIGHT))
        self.session.answer(box["hwnd"], "ok")
        self.assertEqual(process.wait(timeout=30), 0)


class MainWindowTest(unittest.TestCase):
    """One stand-in (policy allowing self-decrypting files) for all window tests."""

    @classmethod
    def setUpClass(cls):
        cls.stub_session = StubbedSession()
        cls.stub_session.start_stub_with_policy(ALLOWING_POLICY)

    @classmethod
    def tearDownClass(cls):
        cls.stub_session.close()

    def setUp(self):
        self.session = Session()
        self.addCleanup(self.session.close)

    def open_window(self, name, *args):
        program = install_sealdesk(self.session, name)
        process = run(self.session, program, *args)
        return process, self.session.wait_window(name, MAIN_TITLE)

    def visible(self, hwnd):
        return {c["id"]: c["visible"] for c in self.session.controls(hwnd)}

    def rects(self, hwnd):
        return {c["id"]: (c["left"], c["top"], c["right"], c["bottom"]) for c in self.session.controls(hwnd)}

    def assert_page(self, hwnd, mode, page, focus=True):
        expected = {cid: cid in SHOWN[(mode, page)] for cid in PAGE_CONTROLS}
        # A click is posted: on a busy machine the window may not have taken it yet.
        deadline = time.monotonic() + 10
        while True:
            shown = self.visible(hwnd)
            if {cid: shown[cid] for cid in PAGE_CONTROLS} == expected or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        self.assertEqual({cid: shown[cid] for cid in PAGE_CONTROLS}, expected, f"mode {mode} page {page}")
        self.assertFalse(shown[UNUSED_EDIT])
        self.assertFalse(shown[MODE_TAB])
        self.assertTrue(shown[IDCANCEL])
        if focus:
            self.assertEqual(self.session.focus(hwnd)["id"], FOCUS_TREE[(mode, page)])

    def each_mode(self, prefix, cases, check):
        """Runs `check(hwnd, name, *rest)` on a window started with each case's
        option; the window is ended even when a check fails, so the next can start."""
        for option, *rest in cases:
            with self.subTest(option=option):
                name = f"{prefix}{option[1:]}.exe"
                try:
                    _, window = self.open_window(name, option)
                    check(window["hwnd"], name, *rest)
                    self.session.click(window["hwnd"], IDCANCEL)
                    self.session.wait_exit(name)
                finally:
                    driver("kill", "--exe", name)

    def test_pages_of_each_mode(self):
        def check(hwnd, name, mode):
            # On opening the dialog manager gives the focus to the first tab
            # stop; the page's own rule holds from the first switch on.
            self.assert_page(hwnd, mode, 0, focus=False)
            tab = self.session.control(hwnd, MODE_TAB)["hwnd"]
            self.assertEqual(driver("send", tab, TCM_GETITEMCOUNT, 0, 0)[0]["result"], 3)
            self.assertEqual(driver("send", tab, TCM_GETCURSEL, 0, 0)[0]["result"], mode)
            self.session.screenshot(f"sealdesk-mode{mode}-source")
            self.session.click(hwnd, NEXT)
            self.assert_page(hwnd, mode, 1)
            self.session.screenshot(f"sealdesk-mode{mode}-destination")
            self.session.click(hwnd, BACK)
            self.assert_page(hwnd, mode, 0)

        self.each_mode("mode", (("/c", 0), ("/d", 1), ("/e", 2)), check)

    def test_start_with_nothing_selected_is_refused(self):
        def check(hwnd, name, mode, button, text):
            self.session.click(hwnd, NEXT)
            self.session.click(hwnd, button)
            box = self.session.wait_msgbox(name)
            self.assertEqual((box["title"], box["text"]), (CAPTION, text))
            self.session.answer(box["hwnd"], "ok")
            self.assert_page(hwnd, mode, 1)

        cases = (("/C", 0, START_ENCRYPT, NO_ENCRYPT_SOURCE), ("/D", 1, START_DECRYPT, NO_DECRYPT_SOURCE),
                 ("/E", 2, START_SELF_DECRYPT, NO_SELF_DECRYPT_SOURCE))
        self.each_mode("start", cases, check)

    def test_second_start_ends_silently_and_first_window_stays(self):
        _, first = self.open_window("first.exe", "/C")
        second = run(self.session, self.session.folder / "first.exe", "/D")  # same copy: same key files
        second.wait(timeout=60)
        windows = self.session.windows("first.exe")
        self.assertEqual([w["hwnd"] for w in windows], [first["hwnd"]])
        self.assertEqual(self.session.wait_window("first.exe", MAIN_TITLE)["hwnd"], first["hwnd"])
        self.assert_page(first["hwnd"], 0, 0)

    def test_private_message_enter_and_version_box(self):
        _, window = self.open_window("about.exe", "/C")
        hwnd = window["hwnd"]
        self.session.click(hwnd, IDOK)  # what Enter sends: the window stays
        self.assertEqual(driver("send", hwnd, WM_USER, 0, 0)[0]["result"], 0x534B0000)
        self.session.syscommand(hwnd, IDM_ABOUTBOX)
        about = self.session.wait_window("about.exe", ABOUT_TITLE)
        texts = [c["text"] for c in self.session.controls(about["hwnd"])]
        self.assertIn("SEALDESK Version 1.0", texts)
        self.assertIn("OK", texts)
        self.session.screenshot("sealdesk-version-box")
        self.session.click(about["hwnd"], IDOK)
        self.assertEqual(self.session.wait_window("about.exe", MAIN_TITLE)["hwnd"], hwnd)

    def test_minimum_size_and_growing(self):
        _, window = self.open_window("resize.exe", "/E")
        hwnd = window["hwnd"]
        size = driver("resize", hwnd, 400, 200)[0]
        self.assertEqual((size["width"], size["height"]), (700, 300))
        before = self.rects(hwnd)
        size = driver("resize", hwnd, 900, 500)[0]
        self.assertEqual((size["width"], size["height"]), (900, 500))
        after = self.rects(hwnd)
        dx, dy = 200, 200

        def moved(cid, expected):
            self.assertEqual(tuple(a - b for a, b in zip(after[cid], before[cid])), expected, cid)

        for button in (IDCANCEL, START_ENCRYPT, START_DECRYPT, START_SELF_DECRYPT, NEXT, BACK):
            moved(button, (dx, dy, dx, dy))
        for left_bottom in (NAME_EDIT, PASSWORD_EDIT, NAME_LABEL, PASSWORD_LABEL):
            moved(left_bottom, (0, dy, 0, dy))
        for tall in (PLAIN_TREE, SEALED_TREE, SPLITTER):
            moved(tall, (0, 0, 0, dy))
        for grows in (PLAIN_LIST, SEALED_LIST):
            moved(grows, (0, 0, dx, dy))

    def test_splitter_keeps_twenty_pixels_and_its_division(self):
        _, window = self.open_window("split.exe", "/C")
        hwnd = window["hwnd"]
        driver("resize", hwnd, 800, 400)

        def width(rects, cid):
            return rects[cid][2] - rects[cid][0]

        # The allowed range is kept in screen coordinates: moving the window
        # must move it along.
        driver("move", hwnd, 10, 10)
        driver("drag", hwnd, SPLITTER, -2000)
        narrow = self.rects(hwnd)
        self.assertEqual(width(narrow, PLAIN_TREE), 20)
        self.assertEqual(width(narrow, SEALED_TREE), 20)
        self.assertEqual(narrow[PLAIN_LIST][0], narrow[SEALED_LIST][0])

        driver("drag", hwnd, SPLITTER, 4000)
        wide = self.rects(hwnd)
        self.assertEqual(width(wide, PLAIN_LIST), 20)
        self.assertEqual(width(wide, SEALED_LIST), 20)

        driver("drag", hwnd, SPLITTER, -100)
        divided = self.rects(hwnd)
        self.assertEqual(width(divided, PLAIN_LIST), 120)
        driver("resize", hwnd, 900, 450)
        resized = self.rects(hwnd)
        self.assertEqual(width(resized, PLAIN_TREE), width(divided, PLAIN_TREE))
        self.assertEqual(resized[PLAIN_LIST][0], divided[PLAIN_LIST][0])
        self.assertEqual(width(resized, PLAIN_LIST), 220)
        self.assertEqual(resized[SPLITTER][0], divided[SPLITTER][0])

    def test_list_columns_and_their_widths_kept_across_restarts(self):
        section = r"HKCU\Software\QRM\Sealdesk\FileListCtrls"
        delete = [WINE_RUN, "reg", "delete", section, "/f"]
        subprocess.run(delete, timeout=120, stdin=subprocess.DEVNULL, capture_output=True)
        self.addCleanup(subprocess.run, delete, timeout=120, stdin=subprocess.DEVNULL, capture_output=True)
        chosen = {PLAIN_LIST: [81, 82, 83, 84], SEALED_LIST: [71, 72, 73, 74]}

        def widths(hwnd, cid):
            list_hwnd = self.session.control(hwnd, cid)["hwnd"]
            return [driver("send", list_hwnd, LVM_GETCOLUMNWIDTH, column, 0)[0]["result"] for column in range(4)]

        _, window = self.open_window("widths.exe", "/C")
        hwnd = window["hwnd"]
        for cid, values in chosen.items():
            list_hwnd = self.session.control(hwnd, cid)["hwnd"]
            header = driver("send", list_hwnd, LVM_GETHEADER, 0, 0)[0]["result"]
            self.assertEqual(driver("send", header, HDM_GETITEMCOUNT, 0, 0)[0]["result"], 4)
            first = widths(hwnd, cid)  # 3, 2, 3 and 4 twelfths of the list's client width
            self.assertEqual([first[0] * 2 // 3, first[0], first[0] * 4 // 3], first[1:], cid)
            for column, width in enumerate(values):
                driver("send", list_hwnd, LVM_SETCOLUMNWIDTH, column, width)
        self.session.click(hwnd, IDCANCEL)
        self.session.wait_exit("widths.exe")
        _, window = self.open_window("widths.exe", "/D")
        self.assertEqual({cid: widths(window["hwnd"], cid) for cid in chosen}, chosen)


if __name__ == "__main__":
    unittest.main()
