"""The unseal job end to end: real self-decrypting files opened by Unsealer under Wine."""
import hashlib
import os
import shutil
import subprocess
import time
import unittest
from pathlib import Path

from guidriver import driver, end_leftovers, DriverError, Session, WINE_RUN, win_path

from sfx import make_sfx
from unsealer_ui import *  # noqa: F401,F403 (texts and ids)

SEALTOOL = os.environ["TESS_SEALTOOL"]
TESTDATA = Path(os.environ["TESS_TESTDATA_DIR"])

READONLY, HIDDEN = 0x1, 0x2


def md5(path):
    return hashlib.md5(Path(path).read_bytes()).hexdigest()


def relative_files(folder):
    return sorted(str(p.relative_to(folder)) for p in Path(folder).rglob("*") if p.is_file())


class UnsealJobTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.addCleanup(self.session.close)
        self.temp = self.session.folder / "temp"
        self.temp.mkdir()
        self.work = self.temp / "TSV4TMP"

    # Building and starting self-decrypting files.

    def make_sfx(self, name, password, folder=None, cab=None):
        return make_sfx(self.session.folder / name, password, folder=folder, cab=cab)

    def start(self, program):
        self.session.start_detached(program, set_var="TEMP=" + win_path(self.temp))

    def enter_password(self, exe, password):
        dialog = self.session.wait_window(exe, PASSWORD_TITLE)
        self.session.set_text(dialog["hwnd"], IDC_PASSWORD, password)
        self.session.click(dialog["hwnd"], IDC_RUN)
        return dialog

    def expect_message(self, exe, text, caption=CAPTION, answer="ok", timeout=60000):
        box = self.session.wait_msgbox(exe, timeout)
        self.assertEqual((box["title"], box["text"]), (caption, text))
        self.session.answer(box["hwnd"], answer)
        return box

    def sample_source(self):
        """A folder with sub-folders, a code page 932 name, an empty file and
        read-only and hidden files, with known times (DOS times are even seconds)."""
        source = self.session.folder / "source"
        files = {
            "a.txt": b"hello\r\n",
            "sub/b.bin": os.urandom(300_000),
            "sub/日本語.txt": "日本".encode("cp932"),
            "sub/deeper/empty.dat": b"",
            "secret.txt": b"hidden and read-only\r\n",
        }
        for index, (name, data) in enumerate(files.items()):
            path = source / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
            stamp = 1_700_000_000 + 2 * index
            os.utime(path, (stamp, stamp))
        subprocess.run([WINE_RUN, "cmd", "/c", "attrib", "+h", win_path(source / "secret.txt")], check=True,
                       timeout=60, capture_output=True)
        (source / "secret.txt").chmod(0o444)
        (source / "a.txt").chmod(0o444)
        return source

    def assert_same_tree(self, source, output):
        self.assertEqual(relative_files(output), relative_files(source))
        for name in relative_files(source):
            with self.subTest(file=name):
                self.assertEqual((output / name).read_bytes(), (source / name).read_bytes())
                self.assertEqual(int((output / name).stat().st_mtime), int((source / name).stat().st_mtime))

    def assert_work_folder_empty(self):
        self.assertEqual(list(self.work.iterdir()) if self.work.exists() else [], [])

    # The cases.

    def test_file_packed_by_the_native_sealtool_opens_in_unsealer(self):
        source = self.session.folder / "native-source"
        files = {"a.txt": b"hello\r\n", "sub/日本語.txt": "日本".encode("cp932"), "sub/big.bin": os.urandom(200_000)}
        for name, data in files.items():
            (source / name).parent.mkdir(parents=True, exist_ok=True)
            (source / name).write_bytes(data)
            os.utime(source / name, (1_700_000_000, 1_700_000_000))
        (source / "a.txt").chmod(0o444)
        program = self.session.folder / "native.exe"
        subprocess.run([os.environ["TESS_NATIVE_SEALTOOL"], "pack", program, "--password", "pw", "--unsealer",
                        os.environ["TESS_UNSEALER"], "--quiet", source], check=True, timeout=300,
                       stdin=subprocess.DEVNULL, capture_output=True)
        self.start(program)
        self.enter_password("native.exe", "pw")
        self.expect_message("native.exe", UNSEALED)
        self.session.wait_exit("native.exe")
        output = self.session.folder / "native"
        self.assert_same_tree(source, output)
        self.assertEqual(self.session.attributes(win_path(output / "a.txt")) & READONLY, READONLY)

    def test_correct_password_unpacks_everything_next_to_the_program(self):
        source = self.sample_source()
        program = self.make_sfx("report.exe", "p@ss 日本", folder=source)
        self.start(program)
        self.enter_password("report.exe", "p@ss 日本")
        box = self.session.wait_msgbox("report.exe", 60000)
        self.assertEqual((box["title"], box["text"]), (CAPTION, UNSEALED))
        progress_dialog = self.session.wait_window("report.exe", PROGRESS_TITLE)
        bar = self.session.progress(progress_dialog["hwnd"], IDC_PROGRESS)
        self.assertEqual((bar["lower"], bar["upper"], bar["pos"]), (0, 5, 5))
        self.session.screenshot("unseal-done")
        self.session.capture(box["hwnd"], "unseal-done-message")
        self.session.answer(box["hwnd"], "ok")
        self.session.wait_exit("report.exe")

        output = self.session.folder / "report"
        self.assert_same_tree(source, output)
        self.assertEqual(self.session.attributes(win_path(output / "a.txt")) & (READONLY | HIDDEN), READONLY)
        self.assertEqual(self.session.attributes(win_path(output / "secret.txt")) & (READONLY | HIDDEN),
                         READONLY | HIDDEN)
        self.assert_work_folder_empty()

    def test_wrong_password_brings_the_dialog_back_and_the_right_one_then_works(self):
        source = self.sample_source()
        program = self.make_sfx("retry.exe", "right", folder=source)
        self.start(program)
        first = self.enter_password("retry.exe", "wrong")
        self.expect_message("retry.exe", WRONG_PASSWORD)
        again = self.session.wait_window("retry.exe", PASSWORD_TITLE)
        self.assertEqual(again["hwnd"], first["hwnd"])
        self.assert_work_folder_empty()
        # A password edit does not give its text to other processes; pressing
        # the button again shows that the typed text is still there.
        self.session.click(again["hwnd"], IDC_RUN)
        self.expect_message("retry.exe", WRONG_PASSWORD)
        self.enter_password("retry.exe", "right")
        self.expect_message("retry.exe", UNSEALED)
        self.session.wait_exit("retry.exe")
        self.assert_same_tree(source, self.session.folder / "retry")
        self.assert_work_folder_empty()

    def test_existing_output_folder_answered_no_stays_untouched(self):
        program = self.make_sfx("kept.exe", "pw", folder=self.sample_source())
        output = self.session.folder / "kept"
        output.mkdir()
        (output / "a.txt").write_bytes(b"mine")
        self.start(program)
        self.enter_password("kept.exe", "pw")
        self.expect_message("kept.exe", OVERWRITE_QUESTION + win_path(output) + "\\", OVERWRITE_CAPTION, "no")
        self.session.wait_exit("kept.exe")
        self.assertEqual(relative_files(output), ["a.txt"])
        self.assertEqual((output / "a.txt").read_bytes(), b"mine")
        self.assert_work_folder_empty()

    def test_existing_output_folder_answered_yes_replaces_read_only_and_hidden_files(self):
        source = self.sample_source()
        program = self.make_sfx("replace.exe", "pw", folder=source)
        output = self.session.folder / "replace"
        output.mkdir()
        for name in ("a.txt", "secret.txt"):
            (output / name).write_bytes(b"old")
            subprocess.run([WINE_RUN, "cmd", "/c", "attrib", "+h", "+r", win_path(output / name)], check=True,
                           timeout=60, capture_output=True)
        self.start(program)
        self.enter_password("replace.exe", "pw")
        self.expect_message("replace.exe", OVERWRITE_QUESTION + win_path(output) + "\\", OVERWRITE_CAPTION, "yes")
        self.expect_message("replace.exe", UNSEALED)
        self.session.wait_exit("replace.exe")
        self.assert_same_tree(source, output)
        self.assert_work_folder_empty()

    def test_damaged_body_reports_failure_and_leaves_no_plaintext(self):
        source = self.sample_source()
        program = self.make_sfx("damaged.exe", "pw", folder=source)
        data = bytearray(program.read_bytes())
        data[len(data) - 19 - 150_000] ^= 0x01  # inside the sealed cabinet: in sub/b.bin's data
        program.write_bytes(bytes(data))
        self.start(program)
        self.enter_password("damaged.exe", "pw")
        self.expect_message("damaged.exe", FAILED)
        self.session.wait_exit("damaged.exe")
        self.assert_work_folder_empty()
        # A failure part-way takes back what the extraction made: the files
        # before the damage, the damaged one and the output folder.
        self.assertFalse((self.session.folder / "damaged").exists())

    def test_without_temp_the_work_folder_is_at_the_root_of_the_current_drive(self):
        source = self.sample_source()
        program = self.make_sfx("notemp.exe", "pw", folder=source)
        self.session.start_detached(program, cwd="C:\\", unset="TEMP")
        self.enter_password("notemp.exe", "pw")
        self.expect_message("notemp.exe", UNSEALED)
        self.session.wait_exit("notemp.exe")
        self.assert_same_tree(source, self.session.folder / "notemp")
        self.assertEqual(self.session.files("C:\\TSV4TMP"), {})
        self.assertFalse(self.temp.joinpath("TSV4TMP").exists())

    def test_third_party_cabinets_unpack_exactly(self):
        cabinets = {
            "mspack-mszip_lzx_qtm.cab": {"lzx.txt": "703474293b614e7110b3eb8ac2762b53",
                                         "mszip.txt": "940cba86658fbceb582faecd2b5975d1",
                                         "qtm.txt": "98fcfa4962a0f169a3c7fdbcb445cf17"},
            "la-cab_lzx_e8.cab": {"e8.bin": "a4c27ca1bc8bd5abdcba4ebeb3d18674"},
            # Stored names 955c 82be 82e6 5c ...: one folder whose first character
            # ends in 0x5C, then the file (the bytes in the file, not the
            # doubled 5c the data's notes give).
            "la-cab_filename_cp932.cab": {"表だよ/漢字.txt": "7a48b3323b0b04bd61a7c10fdcb10120",
                                          "表だよ/一覧表.txt": "8b1a9953c4611296a827abf8c47804d7"},
        }
        for index, (cab, expected) in enumerate(cabinets.items()):
            with self.subTest(cabinet=cab):
                name = f"third{index}.exe"
                program = self.make_sfx(name, "pw", cab=TESTDATA / "cab" / cab)
                self.start(program)
                self.enter_password(name, "pw")
                self.expect_message(name, UNSEALED)
                self.session.wait_exit(name)
                output = self.session.folder / name[:-4]
                self.assertEqual({f: md5(output / f) for f in relative_files(output)}, expected)
        self.assert_work_folder_empty()


class UnpackCommandTest(unittest.TestCase):
    """sealtool unpack: the same job without a window."""

    def test_unpack_exit_statuses_and_folders(self):
        session = Session()
        self.addCleanup(session.close)
        source = session.folder / "source"
        (source / "sub").mkdir(parents=True)
        (source / "a.txt").write_bytes(b"alpha")
        (source / "sub" / "表.txt").write_bytes(b"beta")
        program = session.folder / "cli.exe"
        make_sfx(program, folder=source)
        target = session.folder / "target"

        def unpack(*options):
            return subprocess.run([WINE_RUN, SEALTOOL, "unpack", win_path(program), *options],
                                  capture_output=True, timeout=300, stdin=subprocess.DEVNULL).returncode

        cases = [
            ("wrong password", ["--password", "nope", "--to", win_path(target)], 3, []),
            ("into --to", ["--password", "pw", "--to", win_path(target)], 0, ["a.txt", "sub/表.txt"]),
            ("existing folder is kept", ["--password", "pw", "--to", win_path(target)], 4, ["a.txt", "sub/表.txt"]),
            ("--overwrite replaces", ["--password", "pw", "--to", win_path(target), "--overwrite"], 0,
             ["a.txt", "sub/表.txt"]),
            ("next to the program", ["--password", "pw"], 0, None),
            ("no password", [], 2, None),
        ]
        for what, options, status, files in cases:
            with self.subTest(what):
                if what == "existing folder is kept":
                    (target / "a.txt").write_bytes(b"mine")
                self.assertEqual(unpack(*options), status)
                if files is not None:
                    self.assertEqual(relative_files(target) if target.exists() else [], files)
                if what == "existing folder is kept":
                    self.assertEqual((target / "a.txt").read_bytes(), b"mine")
        self.assertEqual((target / "a.txt").read_bytes(), b"alpha")
        self.assertEqual(relative_files(session.folder / "cli"), ["a.txt", "sub/表.txt"])


class UnsealCancelTest(unittest.TestCase):
    """Cancelling while many files are unpacked."""

    FILES = 1200

    @classmethod
    def setUpClass(cls):
        cls.builder = Session()
        source = cls.builder.folder / "many"
        source.mkdir()
        for index in range(cls.FILES):
            (source / f"file{index:04d}.bin").write_bytes(os.urandom(32_768))
        cls.program = make_sfx(cls.builder.folder / "many.exe", folder=source)

    @classmethod
    def tearDownClass(cls):
        cls.builder.close()

    def setUp(self):
        self.session = Session()
        self.addCleanup(self.session.close)
        self.temp = self.session.folder / "temp"
        self.temp.mkdir()
        self.program = self.session.folder / "many.exe"
        self.program.write_bytes(self.__class__.program.read_bytes())

    def ask_to_cancel_while_unpacking(self):
        self.session.start_detached(self.program, set_var="TEMP=" + win_path(self.temp))
        dialog = self.session.wait_window("many.exe", PASSWORD_TITLE)
        self.session.set_text(dialog["hwnd"], IDC_PASSWORD, "pw")
        self.session.click(dialog["hwnd"], IDC_RUN)
        progress = self.session.wait_window("many.exe", PROGRESS_TITLE, timeout=60000)
        deadline = time.monotonic() + 120
        while not self.session.control(progress["hwnd"], IDCANCEL)["enabled"]:
            self.assertLess(time.monotonic(), deadline, "Cancel never became available")
        self.session.click(progress["hwnd"], IDCANCEL)
        box = self.session.wait_msgbox("many.exe", 30000)
        self.assertEqual((box["title"], box["text"]), (CAPTION, CANCEL_QUESTION))
        self.session.capture(box["hwnd"], "unseal-cancel-question")
        return box

    def unpacked(self):
        return relative_files(self.session.folder / "many")

    def test_no_resumes_and_completes(self):
        box = self.ask_to_cancel_while_unpacking()
        self.session.answer(box["hwnd"], "no")
        self.session.screenshot("unseal-progress")  # unpacking again
        done = self.session.wait_msgbox("many.exe", 120000)
        self.assertEqual(done["text"], UNSEALED)
        self.session.answer(done["hwnd"], "ok")
        self.session.wait_exit("many.exe")
        self.assertEqual(len(self.unpacked()), self.FILES)
        self.assertEqual(list((self.temp / "TSV4TMP").iterdir()), [])

    def test_yes_stops_quietly_and_keeps_what_was_unpacked(self):
        box = self.ask_to_cancel_while_unpacking()
        self.session.answer(box["hwnd"], "yes")
        self.session.wait_exit("many.exe", 60000)
        self.assertLess(len(self.unpacked()), self.FILES)
        self.assertGreater(len(self.unpacked()), 0)
        self.assertEqual(list((self.temp / "TSV4TMP").iterdir()), [])


class UnsealLargeFileCancelTest(unittest.TestCase):
    """Cancelling while one large file is unpacked: the job is held within the
    file while the question is open, and a confirmed cancel ends it there."""

    SIZE = 160 * 1024 * 1024  # incompressible, so the unpacking takes a while

    @classmethod
    def setUpClass(cls):
        cls.builder = Session()
        source = cls.builder.folder / "large"
        source.mkdir()
        cls.source_file = source / "large.bin"
        with open(cls.source_file, "wb") as out:
            for _ in range(cls.SIZE // (1 << 20)):
                out.write(os.urandom(1 << 20))
        cls.program = make_sfx(cls.builder.folder / "large.exe", folder=source)

    @classmethod
    def tearDownClass(cls):
        cls.builder.close()

    def setUp(self):
        self.session = Session()
        self.addCleanup(self.session.close)
        self.temp = self.session.folder / "temp"
        self.temp.mkdir()
        self.program = self.session.folder / "large.exe"
        shutil.copyfile(self.__class__.program, self.program)
        self.unpacked = self.session.folder / "large" / "large.bin"
        # Where the file is written until it is complete and renamed into place.
        self.in_progress = self.session.folder / "large" / "~tscab0.tmp"

    def ask_to_cancel_within_the_file(self):
        """Clicks Cancel once the file's first blocks are on disk, and returns
        the question with the size the file had while the question was open."""
        self.session.start_detached(self.program, set_var="TEMP=" + win_path(self.temp))
        dialog = self.session.wait_window("large.exe", PASSWORD_TITLE)
        self.session.set_text(dialog["hwnd"], IDC_PASSWORD, "pw")
        self.session.click(dialog["hwnd"], IDC_RUN)
        progress = self.session.wait_window("large.exe", PROGRESS_TITLE, timeout=60000)
        # The driver clicks the moment the file's first blocks are on disk; a
        # click from here would come a driver start later, maybe after the end.
        driver("click-when-written", win_path(self.in_progress), progress["hwnd"], IDCANCEL, "--timeout", 300000)
        box = self.session.wait_msgbox("large.exe", 30000)
        self.assertEqual((box["title"], box["text"]), (CAPTION, CANCEL_QUESTION))
        held = self.in_progress.stat().st_size
        self.session.screenshot("unseal-large-cancel-question")
        self.session.capture(box["hwnd"], "unseal-large-cancel-question-box")
        # The job waits at a safe point within the file: nothing more is
        # written while the user decides, and no other message opens.
        self.assertEqual(self.in_progress.stat().st_size, held)
        self.assertFalse(self.unpacked.exists())  # never part of it under its name
        self.assertEqual([w["hwnd"] for w in self.session.windows("large.exe") if w["messageBox"]], [box["hwnd"]])
        self.assertGreater(held, 0)
        self.assertLess(held, self.SIZE)
        return box

    def test_yes_ends_within_the_file_and_removes_it(self):
        box = self.ask_to_cancel_within_the_file()
        self.session.answer(box["hwnd"], "yes")
        self.session.wait_exit("large.exe", 60000)  # a success message would keep it open
        self.assertEqual(list((self.session.folder / "large").iterdir()), [])
        self.assertEqual(list((self.temp / "TSV4TMP").iterdir()), [])

    def test_no_resumes_and_completes_the_file(self):
        box = self.ask_to_cancel_within_the_file()
        self.session.answer(box["hwnd"], "no")
        done = self.session.wait_msgbox("large.exe", 120000)
        self.assertEqual((done["title"], done["text"]), (CAPTION, UNSEALED))
        self.session.answer(done["hwnd"], "ok")
        self.session.wait_exit("large.exe", 60000)
        self.assertEqual(md5(self.unpacked), md5(self.source_file))
        self.assertEqual(list((self.session.folder / "large").iterdir()), [self.unpacked])
        self.assertEqual(list((self.temp / "TSV4TMP").iterdir()), [])


def setUpModule():
    end_leftovers()


if __name__ == "__main__":
    unittest.main()
