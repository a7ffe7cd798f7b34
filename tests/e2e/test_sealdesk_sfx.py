"""Sealdesk's self-decrypting files under Wine: the start checks of button
1019, the job's steps, failures and cancel, and the made file opened by the
real Unsealer.

As in the processing tests the destination is Y:, a fresh folder that is
also the program's current directory, so the destination tree opens at Y:\\.
Sealdesk runs with TEMP set to a folder of the session, so that its work
folder can be checked for leftovers."""
import hashlib
import os
import subprocess
import unittest
from pathlib import Path

from guidriver import SCREENSHOT, SCREENSHOT_DIR, WINE_RUN, driver, win_path

import test_sealdesk_process as process
import test_sealdesk_window as window
from sealdesk_ui import *  # noqa: F401,F403 (texts and ids)
import unsealer_ui

PAYLOADTOOL = os.environ["TESS_PAYLOADTOOL"]
SEALTOOL = os.environ["TESS_SEALTOOL"]
NATIVE_SEALTOOL = os.environ["TESS_NATIVE_SEALTOOL"]
REFERENCE_UNSEALER = Path(SEALDESK).with_name("Unsealer.EXE")
JOB_TIMEOUT = process.JOB_TIMEOUT
READONLY, HIDDEN = 0x1, 0x2
MARKER = b"!$be7847d6f53$!"


def setUpModule():
    process.setUpModule()


def tearDownModule():
    process.tearDownModule()


def relative_files(folder):
    return sorted(str(p.relative_to(folder)) for p in Path(folder).rglob("*") if p.is_file())


class SelfDecryptTest(process.ProcessTest):
    def new_session(self):
        super().new_session()
        self.temp = self.session.folder / "temp"
        self.temp.mkdir()
        self.work = self.temp / "TSV4TMP"

    def start_sfx(self, *names, reference=True):
        """Sealdesk in mode 2 on the source folder with `names` selected, its
        reference Unsealer beside it unless `reference` is false."""
        self.session.start_stub_with_policy(
            f"PolicyValid = 1\nSelfDecryptAllowed = 1\n"
            f"PlainSideLetters = {process.LETTER}Z\nSealedSideLetters = {process.LETTER}Z\n")
        self.exe = "desk.exe"
        program = window.install_sealdesk(self.session, self.exe)
        if reference:
            (self.session.folder / "Unsealer.EXE").write_bytes(REFERENCE_UNSEALER.read_bytes())
        self.session.start_detached(program, cwd=f"{process.LETTER}:\\", set_var="TEMP=" + win_path(self.temp),
                                    arguments=["/E", win_path(self.source), *names])
        self.main = self.session.wait_window(self.exe, MAIN_TITLE, timeout=60000)["hwnd"]
        self.session.click(self.main, NEXT)
        return self.main

    def fill_and_start(self, name, password):
        self.session.set_text(self.main, NAME_EDIT, name)
        self.session.set_text(self.main, PASSWORD_EDIT, password)
        self.session.click(self.main, START_SELF_DECRYPT)

    def status_text(self):
        dialog = self.progress_dialog()
        return self.session.control(dialog, PROCESS_STATUS)["text"] if dialog else None

    def snapshot(self, name):
        """The screen at once, without the settling pause: a short step is gone by then."""
        SCREENSHOT_DIR.mkdir(parents=True, exist_ok=True)
        subprocess.run([SCREENSHOT, str(SCREENSHOT_DIR / f"{name}.png")], check=True, timeout=30)

    def screenshot_beside(self, box, name):
        """The screen with message `box` moved below the progress dialog, whose status text it hides."""
        driver("move", box["hwnd"], 340, 600)
        self.session.screenshot(name)

    def cancel_enabled(self):
        return self.session.control(self.progress_dialog(), IDCANCEL)["enabled"]

    def assert_work_folder_empty(self):
        self.assertEqual(list(self.work.iterdir()) if self.work.exists() else [], [])

    def sample_tree(self):
        """A folder with sub-folders, a code page 932 name, an empty file, read-only
        and hidden files with known (even-second) times, and a file beside it."""
        files = {
            "tree/a.txt": b"hello\r\n",
            "tree/sub/b.bin": os.urandom(300_000),
            "tree/sub/日本語.txt": "日本".encode("cp932"),
            "tree/sub/deeper/empty.dat": b"",
            "tree/secret.txt": b"hidden and read-only\r\n",
            "報告.txt": "報告書".encode("cp932"),
        }
        for index, (name, data) in enumerate(files.items()):
            path = self.write(name, data)
            os.utime(path, (1_700_000_000 + 2 * index,) * 2)
        (self.source / "tree" / "hollow").mkdir()
        subprocess.run([WINE_RUN, "cmd", "/c", "attrib", "+h", win_path(self.source / "tree" / "secret.txt")],
                       check=True, timeout=60, capture_output=True)
        for name in ("tree/secret.txt", "tree/a.txt"):
            (self.source / name).chmod(0o444)
        return files

    def open_in_unsealer(self, program, password):
        """Unpacks `program` with the real Unsealer; returns its output folder."""
        exe = program.name
        self.session.start_detached(program, set_var="TEMP=" + win_path(self.temp))
        dialog = self.session.wait_window(exe, unsealer_ui.PASSWORD_TITLE, timeout=60000)
        self.session.set_text(dialog["hwnd"], unsealer_ui.IDC_PASSWORD, password)
        self.session.click(dialog["hwnd"], unsealer_ui.IDC_RUN)
        box = self.session.wait_msgbox(exe, JOB_TIMEOUT)
        self.assertEqual((box["title"], box["text"]), (unsealer_ui.CAPTION, unsealer_ui.UNSEALED))
        self.session.answer(box["hwnd"], "ok")
        self.session.wait_exit(exe, 60000)
        return program.with_suffix("")

    def assert_unpacked_like_the_source(self, output, names, attributes=True):
        expected = sorted(n.replace("/", os.sep) for n in names)
        self.assertEqual(relative_files(output), expected)
        for name in expected:
            with self.subTest(file=name):
                self.assertEqual((output / name).read_bytes(), (self.source / name).read_bytes())
                self.assertEqual(int((output / name).stat().st_mtime), int((self.source / name).stat().st_mtime))
        expected = [("tree/a.txt", READONLY), ("tree/secret.txt", READONLY | HIDDEN), ("報告.txt", 0)]
        for name, flags in expected if attributes else expected[:1]:
            self.assertEqual(self.session.attributes(win_path(output / name)) & (READONLY | HIDDEN), flags, name)

    def container_fields(self, program):
        info = subprocess.run([WINE_RUN, PAYLOADTOOL, "info", win_path(program)], capture_output=True, timeout=120,
                              stdin=subprocess.DEVNULL, check=True).stdout.decode("cp932")
        fields = dict(line.split(": ", 1) for line in info.splitlines() if ": " in line)
        body = self.session.folder / "body.bin"
        subprocess.run([WINE_RUN, PAYLOADTOOL, "extract", win_path(program), win_path(body)], timeout=120,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        fields["body"] = body.read_bytes()
        return fields


class PackTest(SelfDecryptTest):
    def test_a_tree_packed_through_the_window_opens_in_unsealer(self):
        files = self.sample_tree()
        password = "p@ss 日本"
        self.start_sfx("tree", "報告.txt")
        self.session.set_text(self.main, NAME_EDIT, "packed")
        self.session.set_text(self.main, PASSWORD_EDIT, password)
        self.session.screenshot("sealdesk-sfx-page")
        self.session.click(self.main, START_SELF_DECRYPT)
        box = self.session.wait_msgbox(self.exe, JOB_TIMEOUT)
        self.assertEqual((box["title"], box["text"]), (CAPTION, SELF_DECRYPT_MADE))
        self.assertEqual(self.status_text(), STEP_VERIFYING)
        self.assert_bar_full(len(files) + 4)
        self.assertFalse(self.cancel_enabled())
        self.screenshot_beside(box, "sealdesk-sfx-done")
        self.session.answer(box["hwnd"], "ok")
        self.wait_job_end()
        self.assert_work_folder_empty()

        program = self.drive / "packed.EXE"
        data = program.read_bytes()
        reference = REFERENCE_UNSEALER.read_bytes()
        self.assertTrue(data.startswith(reference))
        self.assertTrue(data.endswith(MARKER))
        fields = self.container_fields(program)
        self.assertEqual(fields["name"], "packed.CAB")
        self.assertEqual(fields["file count"], str(len(files)))
        salt = bytes.fromhex(fields["salt"])
        self.assertEqual(len(salt), 16)
        self.assertEqual(fields["check"], hashlib.md5(salt + password.encode("cp932")).hexdigest())
        self.assertTrue(fields["body"].startswith(b"$be7847d6f53$"))
        # The destination list shows the new file.
        self.wait_list(SEALED_LIST, ["packed.EXE"])

        output = self.open_in_unsealer(program, password)
        self.assert_unpacked_like_the_source(output, files)
        self.assert_work_folder_empty()

        # The same names from the same folder, with the same salt: the same bytes.
        tool_copy = self.session.folder / "tool" / "packed.EXE"
        tool_copy.parent.mkdir()
        subprocess.run([WINE_RUN, SEALTOOL, "pack", win_path(tool_copy), "--password-stdin", "--unsealer",
                        win_path(REFERENCE_UNSEALER), "--from", win_path(self.source), "--test-salt", fields["salt"],
                        "--quiet", "tree", "報告.txt"],
                       input=(password + "\n").encode("cp932"), check=True, timeout=300, capture_output=True)
        self.assertEqual(tool_copy.read_bytes(), data)

    def test_the_native_sealtool_packs_a_tree_that_unsealer_opens_the_same(self):
        files = self.sample_tree()
        program = self.drive / "native.exe"
        subprocess.run([NATIVE_SEALTOOL, "pack", program, "--password-stdin", "--unsealer", REFERENCE_UNSEALER,
                        "--from", self.source, "--quiet", "tree", "報告.txt"],
                       input=b"pw\n", check=True, timeout=300, capture_output=True)
        self.assertEqual(self.container_fields(program)["file count"], str(len(files)))
        output = self.open_in_unsealer(program, "pw")
        # The native tool does not see Wine's hidden attribute; read-only it does.
        self.assert_unpacked_like_the_source(output, files, attributes=False)
        self.assert_work_folder_empty()


class StartCheckTest(SelfDecryptTest):
    def test_inputs_are_checked_in_order_and_the_offending_edit_selected(self):
        self.write("a.txt", b"a")
        self.start_sfx("a.txt")
        # (what, name, password, message, edit focused and selected)
        cases = [
            ("empty name", "", "pw", NO_SELF_DECRYPT_NAME, NAME_EDIT),
            ("full stop", "a.b", "pw", BAD_NAME_CHARACTERS, NAME_EDIT),
            ("vertical bar", "a|b", "pw", BAD_NAME_CHARACTERS, NAME_EDIT),
            ("name before password", "a:b", "", BAD_NAME_CHARACTERS, NAME_EDIT),
            ("empty password", "ok", "", BAD_PASSWORD_LENGTH, PASSWORD_EDIT),
            ("65 bytes", "ok", "p" * 65, BAD_PASSWORD_LENGTH, PASSWORD_EDIT),
            ("33 double-byte characters are 66 bytes", "ok", "あ" * 33, BAD_PASSWORD_LENGTH, PASSWORD_EDIT),
        ]
        for index, (what, name, password, message, edit) in enumerate(cases):
            with self.subTest(what):
                self.fill_and_start(name, password)
                box = self.session.wait_msgbox(self.exe, JOB_TIMEOUT)
                self.assertEqual((box["title"], box["text"]), (CAPTION, message))
                if index == 1:
                    self.session.screenshot("sealdesk-sfx-bad-name")
                self.session.answer(box["hwnd"], "ok")
                text = name if edit == NAME_EDIT else password
                focus = self.session.focus(self.main)
                self.assertEqual((focus["id"], focus["selStart"]), (edit, 0))
                # The whole text, counted in characters or, by an ANSI edit, in bytes.
                self.assertIn(focus["selEnd"], {len(text), len(text.encode("cp932"))})
                self.assertIsNone(self.progress_dialog())
        self.assertEqual(list(self.drive.iterdir()), [])

        with self.subTest("64 bytes are accepted"):
            self.fill_and_start("ok", "p" * 64)
            self.expect_box(SELF_DECRYPT_MADE)
            self.wait_job_end()
        made = (self.drive / "ok.EXE").read_bytes()

        with self.subTest("an existing output answered No stays untouched"):
            self.fill_and_start("ok", "other")
            box = self.session.wait_msgbox(self.exe, JOB_TIMEOUT)
            self.assertEqual((box["title"], box["text"]), (OVERWRITE_CAPTION, OVERWRITE_QUESTION + "Y:\\ok.EXE"))
            self.session.answer(box["hwnd"], "no")
            self.assertEqual(self.session.focus(self.main), {"id": NAME_EDIT, "selStart": 0, "selEnd": 2})
            self.assertIsNone(self.progress_dialog())
            self.assertEqual((self.drive / "ok.EXE").read_bytes(), made)

        with self.subTest("answered Yes it is replaced"):
            self.fill_and_start("ok", "other")
            box = self.session.wait_msgbox(self.exe, JOB_TIMEOUT)
            self.session.answer(box["hwnd"], "yes")
            self.expect_box(SELF_DECRYPT_MADE)
            self.wait_job_end()
            self.assertNotEqual((self.drive / "ok.EXE").read_bytes(), made)
        self.assert_work_folder_empty()

    def test_nothing_to_pack(self):
        (self.source / "hollow" / "inner").mkdir(parents=True)
        self.write("a.txt", b"a")
        # (what, names selected, names deleted after the window opened)
        cases = [("no row selected", [], []), ("only empty folders", ["hollow"], []),
                 ("every selected name vanished", ["a.txt"], ["a.txt"])]
        for index, (what, names, deleted) in enumerate(cases):
            with self.subTest(what):
                if index:
                    self.session.close()
                    self.new_session()
                    (self.source / "hollow" / "inner").mkdir(parents=True)
                    self.write("a.txt", b"a")
                self.start_sfx(*names)
                for name in deleted:
                    (self.source / name).unlink()
                self.fill_and_start("none", "pw")
                box = self.session.wait_msgbox(self.exe, JOB_TIMEOUT)
                self.assertEqual((box["title"], box["text"]), (CAPTION, NO_SELF_DECRYPT_SOURCE))
                self.session.answer(box["hwnd"], "ok")
                self.wait_job_end()
                self.assertEqual(list(self.drive.iterdir()), [])
                self.assert_work_folder_empty()


class FailureTest(SelfDecryptTest):
    BIG = 96 * 1024 * 1024

    def start_big_and_cancel(self, name):
        """Starts packing a big file and presses Cancel the moment the packing
        step shows (one driver run does both: by a second run's start a fast
        job may be past it); returns the cancel question."""
        with open(self.source / "big.bin", "wb") as big:
            for _ in range(self.BIG // (1 << 20)):
                big.write(os.urandom(1 << 20))
        self.start_sfx("big.bin")
        self.session.set_text(self.main, NAME_EDIT, name)
        self.session.set_text(self.main, PASSWORD_EDIT, "pw")
        driver("click-when-status", "--click-first", f"{self.main}:{START_SELF_DECRYPT}", "--exe", self.exe,
               "--title", CAPTION, PROCESS_STATUS, STEP_PACKING, IDCANCEL, "--timeout", JOB_TIMEOUT)
        # The question shows only while Cancel is enabled: it is, while packing.
        box = self.session.wait_msgbox(self.exe, JOB_TIMEOUT)
        self.assertEqual((box["title"], box["text"]), (CAPTION, CANCEL_ENCRYPT))
        self.assertEqual(self.status_text(), STEP_PACKING)
        return box

    def test_cancel_during_compression_leaves_nothing_and_says_nothing(self):
        box = self.start_big_and_cancel("cancelled")
        self.screenshot_beside(box, "sealdesk-sfx-packing")
        self.session.answer(box["hwnd"], "yes")
        self.wait_job_end()
        self.assertEqual(list(self.drive.iterdir()), [])
        self.assert_work_folder_empty()

    def test_cancel_answered_no_goes_on_and_sealing_cannot_be_cancelled(self):
        self.session.answer(self.start_big_and_cancel("kept")["hwnd"], "no")
        # Sealing may last a fraction of a second: one driver run waits for it
        # and reads the buttons in the same moment.
        controls = driver("wait-status", "--exe", self.exe, "--title", CAPTION, PROCESS_STATUS, STEP_SEALING,
                          "--timeout", JOB_TIMEOUT)
        self.snapshot("sealdesk-sfx-sealing")
        self.assertFalse(next(c for c in controls if c["id"] == IDCANCEL)["enabled"])
        self.expect_box(SELF_DECRYPT_MADE)
        self.wait_job_end()
        self.assertTrue((self.drive / "kept.EXE").exists())
        self.assert_work_folder_empty()

    def test_a_file_locked_against_reading_ends_with_123_and_its_path(self):
        self.write("a.txt", b"a")
        locked = self.write("locked.txt", b"locked")
        holder = subprocess.Popen([WINE_RUN, os.environ["TESS_GUIDRIVER"], "hold", win_path(locked)],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.session.processes.append(holder)
        self.addCleanup(holder.stdout.close)
        self.assertIn(b'"held"', holder.stdout.readline())
        self.start_sfx("a.txt", "locked.txt")
        self.fill_and_start("locked", "pw")
        self.expect_box(SOURCE_UNREADABLE + win_path(locked))
        self.wait_job_end()
        self.assertEqual(list(self.drive.iterdir()), [])
        self.assert_work_folder_empty()

    def test_without_the_reference_unsealer_the_output_is_removed_with_134(self):
        self.write("a.txt", b"a")
        self.start_sfx("a.txt", reference=False)
        self.fill_and_start("unchecked", "pw")
        box = self.session.wait_msgbox(self.exe, JOB_TIMEOUT)
        self.assertEqual((box["title"], box["text"]), (CAPTION, SELF_DECRYPT_CHECK_FAILED))
        self.assertEqual(self.status_text(), STEP_VERIFYING)
        self.screenshot_beside(box, "sealdesk-sfx-check-failed")
        self.session.answer(box["hwnd"], "ok")
        self.wait_job_end()
        self.assertEqual(list(self.drive.iterdir()), [])
        self.assert_work_folder_empty()


if __name__ == "__main__":
    unittest.main()
