"""Sealdesk's file processing job under Wine: the real program, started with a
preset folder and names, seals or opens them into the destination folder.

The destination is the drive letter Y:, mapped to a fresh folder that is also
the program's current directory: the destination tree opens at the root of the
current drive, so the job writes to Y:\\. The resident manager is played by
residentstub; results are checked with sealtool."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from guidriver import WINE_RUN, driver, win_path

import test_sealdesk_window as window
from sealdesk_ui import *  # noqa: F401,F403 (texts and ids)
from sfx import make_sfx

SEALTOOL = os.environ["TESS_SEALTOOL"]
WINEDRIVE = os.environ["TESS_WINEDRIVE"]
KEYTOOL = os.environ["TESS_KEYTOOL"]
E2E_TMP = Path(os.environ["TESS_E2E_TMP"])
LETTER = "Y"
JOB_TIMEOUT = 120000  # ms: the longest a job here may take on a loaded machine


def setUpModule():
    E2E_TMP.mkdir(parents=True, exist_ok=True)
    window.setUpModule()


def tearDownModule():
    window.tearDownModule()


def tool(*args, timeout=300):
    return subprocess.run([WINE_RUN, *map(str, args)], check=True, timeout=timeout, stdin=subprocess.DEVNULL,
                          capture_output=True)


def keys():
    return window._keys


def seal(files, to, key_folder=None):
    to.mkdir(parents=True, exist_ok=True)
    tool(SEALTOOL, "seal", "--keys", win_path(key_folder or keys()), "--overwrite",
         *[win_path(f) for f in files], "--to", win_path(to))


def open_sealed(files, to):
    to.mkdir(parents=True, exist_ok=True)
    tool(SEALTOOL, "open", "--keys", win_path(keys()), "--overwrite", *[win_path(f) for f in files],
         "--to", win_path(to))


def tree_of(folder):
    """Relative folders (ending with /) and files below `folder`."""
    folder = Path(folder)
    return sorted(str(p.relative_to(folder)) + ("/" if p.is_dir() else "") for p in folder.rglob("*"))


class ProcessTest(unittest.TestCase):
    """Each test starts Sealdesk on a source folder of its session; Y: is emptied before every test."""

    @classmethod
    def setUpClass(cls):
        cls.drive = Path(tempfile.mkdtemp(prefix="ydrive-", dir=E2E_TMP))
        # Output to files, never inherited: a Wine desktop process this starts
        # would keep ctest's pipe open after the test.
        subprocess.run([WINE_RUN, WINEDRIVE, "define", LETTER, "fixed", str(cls.drive)], check=True, timeout=120,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        subprocess.run([WINE_RUN, WINEDRIVE, "remove", LETTER], timeout=120, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(cls.drive, ignore_errors=True)

    def setUp(self):
        self.new_session()

    def new_session(self):
        """An empty Y: and a new session with an empty source folder."""
        for entry in self.drive.iterdir():
            shutil.rmtree(entry) if entry.is_dir() else entry.unlink()
        self.session = window.StubbedSession()
        self.addCleanup(self.session.close)
        self.source = self.session.folder / "src"
        self.source.mkdir()

    # Driving the program.

    def start(self, option, folder, *names, plaintext=False):
        """Sealdesk in `option`'s mode on `folder` with `names` selected, the current directory on Y:."""
        self.session.start_stub_with_policy(
            f"PolicyValid = 1\nPlaintextCopyAllowed = {int(plaintext)}\n"
            f"PlainSideLetters = {LETTER}Z\nSealedSideLetters = {LETTER}Z\n")
        self.exe = "desk.exe"
        program = window.install_sealdesk(self.session, self.exe)
        self.session.exe_names.add(self.exe)
        process = subprocess.Popen([WINE_RUN, str(program), option, folder, *names], cwd=self.drive,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.session.processes.append(process)
        self.main = self.session.wait_window(self.exe, MAIN_TITLE, timeout=60000)["hwnd"]
        self.start_button = START_ENCRYPT if option == "/C" else START_DECRYPT
        return self.main

    def press_start(self):
        self.session.click(self.main, NEXT)
        self.session.click(self.main, self.start_button)

    def expect_box(self, text, caption=CAPTION, answer="ok", shot=None):
        """A message of the job, shown while its progress dialog is open."""
        box = self.session.wait_msgbox(self.exe, JOB_TIMEOUT)
        self.assertEqual((box["title"], box["text"]), (caption, text))
        self.assertIsNotNone(self.progress_dialog())
        if shot:
            self.session.screenshot(shot)
        self.session.answer(box["hwnd"], answer)
        return box

    def progress_dialog(self):
        shown = [w for w in self.session.windows(self.exe) if w["title"] == CAPTION and not w["messageBox"]]
        return shown[0]["hwnd"] if shown else None

    def wait_job_end(self):
        """Waits until the progress dialog has gone; the job has ended by then."""
        deadline = time.monotonic() + JOB_TIMEOUT / 1000
        while self.progress_dialog():
            self.assertLess(time.monotonic(), deadline, "the progress dialog never closed")
            time.sleep(0.2)
        self.assertEqual([w for w in self.session.windows(self.exe) if w["messageBox"]], [])

    def assert_bar_full(self, count):
        bar = self.session.progress(self.progress_dialog(), PROCESS_PROGRESS)
        self.assertEqual((bar["lower"], bar["upper"], bar["pos"]), (0, count, count))

    def list_names(self, list_id):
        return [row["texts"][0] for row in driver("listview", self.main, list_id)]

    def wait_list(self, list_id, expected):
        deadline = time.monotonic() + 30
        while sorted(names := self.list_names(list_id)) != sorted(expected) and time.monotonic() < deadline:
            time.sleep(0.3)
        self.assertEqual(sorted(names), sorted(expected))

    # Files.

    def write(self, relative, data):
        path = self.source / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        return path

    def sealed_copy(self, name, data, folder, key_folder=None):
        """`data` sealed by sealtool as `folder`/`name`."""
        plain = self.session.folder / "plain" / name
        plain.parent.mkdir(exist_ok=True)
        plain.write_bytes(data)
        seal([plain], folder, key_folder)
        return folder / name


class EncryptTest(ProcessTest):
    def test_a_folder_tree_is_mirrored_and_sealed_like_sealtool_and_other_kinds_copied(self):
        plain = {"tree/a.txt": b"alpha\r\n", "tree/sub/b.bin": os.urandom(300_000),
                 "tree/sub/deeper/c.txt": b"", "top.txt": "日本語のテキスト".encode("cp932")}
        for relative, data in plain.items():
            self.write(relative, data)
        for empty in ("tree/empty1", "tree/sub/empty2"):
            (self.source / empty).mkdir(parents=True)
        sealed = self.sealed_copy("sealed.txt", b"already sealed", self.source)
        (self.session.folder / "packed").mkdir()
        (self.session.folder / "packed" / "x.txt").write_bytes(b"x")
        program = make_sfx(self.source / "prog.exe", folder=self.session.folder / "packed")
        unchanged = {"sealed.txt": sealed.read_bytes(), "prog.exe": program.read_bytes()}

        self.start("/C", win_path(self.source), "tree", "top.txt", "sealed.txt", "prog.exe")
        self.press_start()
        box = self.session.wait_msgbox(self.exe, JOB_TIMEOUT)
        self.assertEqual((box["title"], box["text"]), (CAPTION, ENCRYPTED))
        self.assert_bar_full(len(plain) + 2)
        self.session.screenshot("sealdesk-process-done")
        self.session.answer(box["hwnd"], "ok")
        self.wait_job_end()

        self.assertEqual(tree_of(self.drive), tree_of(self.source))
        reference = self.session.folder / "reference"
        for relative, data in plain.items():
            with self.subTest(relative):
                seal([self.source / relative], reference / Path(relative).parent)
                self.assertEqual((self.drive / relative).read_bytes(), (reference / relative).read_bytes())
                opened = self.session.folder / "opened" / Path(relative).parent
                open_sealed([self.drive / relative], opened)
                self.assertEqual((opened / Path(relative).name).read_bytes(), data)
        for name, data in unchanged.items():
            self.assertEqual((self.drive / name).read_bytes(), data, name)
        # The destination list shows the results.
        self.wait_list(SEALED_LIST, ["tree", "top.txt", "sealed.txt", "prog.exe"])

    def test_existing_destinations_and_the_answers_that_last(self):
        # Each answer is (expected question, answer); the answers decide every file.
        a, b, c = (f"Y:\\{n}.txt" for n in "abc")
        cases = [
            ("Yes then Yes overwrites every later file silently",
             [(OVERWRITE_QUESTION + a, "yes"), (OVERWRITE_ALL, "yes")], {"a": True, "b": True, "c": True}),
            ("No then Yes skips every later file and still completes",
             [(OVERWRITE_QUESTION + a, "no"), (SKIP_ALL, "yes")], {"a": False, "b": False, "c": False}),
            ("Yes then No asks again for the next file",
             [(OVERWRITE_QUESTION + a, "yes"), (OVERWRITE_ALL, "no"), (OVERWRITE_QUESTION + b, "no"),
              (SKIP_ALL, "no"), (OVERWRITE_QUESTION + c, "yes"), (OVERWRITE_ALL, "no")],
             {"a": True, "b": False, "c": True}),
        ]
        for index, (what, answers, overwritten) in enumerate(cases):
            with self.subTest(what):
                if index:
                    self.session.close()
                    self.new_session()
                for name in "abc":
                    self.write(f"{name}.txt", f"new {name}".encode())
                reference = self.session.folder / "reference"
                seal([self.source / f"{n}.txt" for n in "abc"], reference)
                for name in "abc":
                    (self.drive / f"{name}.txt").write_bytes(b"old")
                self.start("/C", win_path(self.source), "a.txt", "b.txt", "c.txt")
                self.press_start()
                for question, answer in answers:
                    caption = OVERWRITE_CAPTION
                    self.expect_box(question, caption, answer,
                                    shot="sealdesk-process-overwrite" if index == 0 and question != OVERWRITE_ALL
                                    else None)
                self.expect_box(ENCRYPTED)
                self.wait_job_end()
                for name, replaced in overwritten.items():
                    expected = (reference / f"{name}.txt").read_bytes() if replaced else b"old"
                    self.assertEqual((self.drive / f"{name}.txt").read_bytes(), expected, name)

    def test_nothing_to_process(self):
        # (what, option, names, names deleted after the window opened, message, files expected on Y:)
        cases = [
            ("only empty folders: 107 and nothing created", "/C", ["hollow"], [], NO_ENCRYPT_SOURCE, []),
            ("decrypting only empty folders: 108", "/D", ["hollow"], [], NO_DECRYPT_SOURCE, []),
            ("every selected name vanished: 107", "/C", ["a.txt"], ["a.txt"], NO_ENCRYPT_SOURCE, []),
            ("a vanished name is passed over silently", "/C", ["a.txt", "b.txt"], ["a.txt"], ENCRYPTED,
             ["b.txt"]),
        ]
        for index, (what, option, names, deleted, message, expected) in enumerate(cases):
            with self.subTest(what):
                if index:
                    self.session.close()
                    self.new_session()
                (self.source / "hollow" / "inner").mkdir(parents=True)
                for name in ("a.txt", "b.txt"):
                    self.write(name, name.encode())
                self.start(option, win_path(self.source), *names)
                for name in deleted:
                    (self.source / name).unlink()
                self.press_start()
                self.expect_box(message)
                self.wait_job_end()
                self.assertEqual(tree_of(self.drive), expected)


class DecryptTest(ProcessTest):
    def test_each_kind_of_source_and_where_the_job_stops(self):
        other_keys = Path(tempfile.mkdtemp(prefix="other-keys-", dir=E2E_TMP))
        self.addCleanup(shutil.rmtree, other_keys, True)
        tool(KEYTOOL, "create", win_path(other_keys), "--bits", "2048")
        # Sources in list order: (name, content, how it is stored); the list sorts by name.
        mix = [("1.txt", b"one", "sealed"), ("2.txt", b"two", "plain"), ("3.txt", b"three", "sealed")]
        other = [("1.txt", b"one", "sealed"), ("2.txt", b"two", "other key"), ("3.txt", b"three", "sealed")]
        # (what, sources, plaintext right, message, names done)
        cases = [
            ("without the plaintext right a plain file stops the job", mix, False, KIND_NOT_ALLOWED, ["1.txt"]),
            ("with it plain files are copied", mix, True, DECRYPTED, ["1.txt", "2.txt", "3.txt"]),
            ("a file sealed with another company key stops the job", other, True, WRONG_KEY, ["1.txt"]),
        ]
        for index, (what, sources, plaintext, message, done) in enumerate(cases):
            with self.subTest(what):
                if index:
                    self.session.close()
                    self.new_session()
                folder = self.session.folder / "sealed"
                folder.mkdir()
                for name, data, stored in sources:
                    if stored == "plain":
                        (folder / name).write_bytes(data)
                    else:
                        self.sealed_copy(name, data, folder, other_keys if stored == "other key" else None)
                self.start("/D", win_path(folder), *[name for name, _, _ in sources], plaintext=plaintext)
                self.press_start()
                self.expect_box(message)
                self.wait_job_end()
                contents = {name: data for name, data, _ in sources}
                self.assertEqual(tree_of(self.drive), done)
                for name in done:
                    self.assertEqual((self.drive / name).read_bytes(), contents[name], name)
                if message == DECRYPTED:
                    self.wait_list(PLAIN_LIST, done)

    def test_into_the_source_folder_itself(self):
        self.sealed_copy("a.txt", b"plain a", self.drive)
        self.sealed_copy("b.txt", b"plain b", self.drive)
        (self.drive / "c.txt").write_bytes(b"plain c")
        self.start("/D", f"{LETTER}:\\", "a.txt", "b.txt", "c.txt", plaintext=True)
        self.press_start()
        for name in "abc":
            self.expect_box(OVERWRITE_QUESTION + f"{LETTER}:\\{name}.txt", OVERWRITE_CAPTION, "yes")
            self.expect_box(OVERWRITE_ALL, OVERWRITE_CAPTION, "no")
        # Copying a file unchanged onto itself fails once the overwrite is allowed.
        self.expect_box(OVERWRITE_FAILED)
        self.wait_job_end()
        for name in "abc":
            self.assertEqual((self.drive / f"{name}.txt").read_bytes(), f"plain {name}".encode(), name)


class CancelTest(ProcessTest):
    """Cancelling while many files are sealed."""

    FILES = 300

    def start_many(self):
        many = self.source / "many"
        many.mkdir()
        for index in range(self.FILES):
            (many / f"f{index:04d}.bin").write_bytes(os.urandom(131_072))
        self.start("/C", win_path(self.source), "many")
        self.press_start()
        progress = self.session.wait_window(self.exe, CAPTION, timeout=JOB_TIMEOUT)
        self.assertFalse(progress["messageBox"])
        # Cancel once the first result is in place, so that the job is under way.
        driver("click-when-written", win_path(self.drive / "many" / "f0000.bin"), progress["hwnd"], IDCANCEL,
               "--timeout", JOB_TIMEOUT)
        box = self.session.wait_msgbox(self.exe, JOB_TIMEOUT)
        self.assertEqual((box["title"], box["text"]), (CAPTION, CANCEL_ENCRYPT))
        controls = {c["id"]: c for c in self.session.controls(progress["hwnd"])}
        self.assertFalse(controls[IDCANCEL]["enabled"])
        return box

    def sealed(self):
        return sorted((self.drive / "many").iterdir())

    def held_count(self):
        """The number of results once the held job has finished the file in hand."""
        count, stable_since = -1, time.monotonic()
        while time.monotonic() - stable_since < 2:
            now = len(self.sealed())
            if now != count:
                count, stable_since = now, time.monotonic()
            time.sleep(0.2)
        return count

    def test_no_continues_to_the_end(self):
        box = self.start_many()
        self.session.answer(box["hwnd"], "no")
        self.session.screenshot("sealdesk-process-running")
        self.expect_box(ENCRYPTED)
        self.wait_job_end()
        self.assertEqual(len(self.sealed()), self.FILES)

    def test_yes_stops_after_the_file_in_hand_without_a_message(self):
        box = self.start_many()
        held = self.held_count()
        self.session.answer(box["hwnd"], "yes")
        self.wait_job_end()
        self.assertEqual(len(self.sealed()), held)
        self.assertGreater(held, 0)
        self.assertLess(held, self.FILES)
        # Every result in place is whole: 45 header bytes and the sealed body.
        self.assertEqual({p.stat().st_size for p in self.sealed()}, {45 + 131_072})


if __name__ == "__main__":
    unittest.main()
