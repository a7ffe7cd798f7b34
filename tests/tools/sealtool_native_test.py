"""The native sealtool under ASan/UBSan: hostile self-decrypting files in one table, and the
round trips of every command with UTF-8 names, times and read-only bits."""
import hashlib
import os
import pty
import select
import re
import resource
import shutil
import signal
import stat
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from cabinets import container, stored_cabinet

SEALTOOL = os.environ["TESS_SEALTOOL"]
WRAP = os.environ["TESS_WRAP_CABINET"]
KEYS = Path(os.environ["TESS_KEY_FIXTURES"])
CABS = Path(os.environ["TESS_TESTDATA_DIR"]) / "cab"
PROGRAM = b"MZ stand-in for the Unsealer program\0"
SANITIZED = 86  # a sanitizer report ends the run with this code, never confused with ours
ENV = dict(os.environ, ASAN_OPTIONS="exitcode=86:detect_leaks=1",
           UBSAN_OPTIONS="halt_on_error=1:exitcode=86:print_stacktrace=1", LC_ALL="C.UTF-8")

# Third-party cabinets that unpack; every other shared cabinet is refused.
GOOD_CABINETS = {"la-cab_1", "la-cab_2", "la-cab_3", "la-cab_filename_cp932", "la-cab_lzx_16bit",
                 "la-cab_lzx_e8", "mspack-mszip_lzx_qtm", "mspack-normal_255c_filename",
                 "mspack-normal_2files_1folder", "mspack-normal_2files_2folders"}


def run(*args, stdin=None):
    result = subprocess.run([SEALTOOL, *map(str, args)], input=stdin, capture_output=True, env=ENV, timeout=120)
    return result.returncode, result.stdout.decode(errors="replace"), result.stderr.decode(errors="replace")


def tree(folder):
    """{relative path: bytes} of every file below folder (empty when it does not exist)."""
    folder = Path(folder)
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*")) if p.is_file()} \
        if folder.exists() else {}


def md5(data):
    return hashlib.md5(data).hexdigest()


class Sandbox(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="sealtool-test-"))
        self.program = self.dir / "Unsealer.EXE"
        self.program.write_bytes(PROGRAM)

    def tearDown(self):
        for path in self.dir.rglob("*"):
            if not path.is_symlink():
                path.chmod(path.stat().st_mode | stat.S_IWUSR)
        shutil.rmtree(self.dir)

    def wrap(self, cabinet_bytes, name="in.exe", password="pw"):
        cab = self.dir / (name + ".cab")
        cab.write_bytes(cabinet_bytes)
        out = self.dir / name
        subprocess.run([WRAP, cab, self.program, password, out], check=True, env=ENV)
        cab.unlink()
        return out

    def assertClean(self, code, err):
        self.assertNotEqual(code, SANITIZED, err)
        self.assertNotIn("Sanitizer", err)
        self.assertNotIn("runtime error", err)


def good_sfx(sandbox):
    return sandbox.wrap(stored_cabinet([(b"a.txt", b"alpha", 0x20)]))


def sealed_body(sfx):
    """The container's fields and body, and the program in front of it."""
    data = sfx.read_bytes()
    offset = int.from_bytes(data[-19:-15], "little")
    return data[:offset], data[offset:-19]


def outside_link_setup(sandbox):
    victim = sandbox.dir / "victim"
    victim.mkdir()
    (sandbox.dir / "out").mkdir()
    (sandbox.dir / "out" / "sub").symlink_to(victim)
    return sandbox.wrap(stored_cabinet([(b"sub\\x.txt", b"x", 0x20)]))


# name: (make the program to unpack, extra arguments, exit code, message, files left in out/)
HOSTILE = {
    "traversal": (lambda s: s.wrap(stored_cabinet([(b"ok.txt", b"1", 0), (b"..\\evil.txt", b"2", 0)])), [],
                  1, r"\.\./evil\.txt: the name leads outside the output folder; nothing unpacked", {}),
    "traversal inside": (lambda s: s.wrap(stored_cabinet([(b"sub\\..\\..\\evil.txt", b"2", 0)])), [],
                         1, r"leads outside the output folder", {}),
    "absolute name": (lambda s: s.wrap(stored_cabinet([(b"\\evil.txt", b"2", 0)])), [],
                      1, r"/evil\.txt: the name leads outside", {}),
    "drive letter": (lambda s: s.wrap(stored_cabinet([(b"C:evil.txt", b"2", 0)])), [],
                     1, r"C:evil\.txt: the name leads outside", {}),
    "invalid cp932 name": (lambda s: s.wrap(stored_cabinet([(b"ok.txt", b"1", 0), (b"bad\x81\x20.txt", b"2", 0)])),
                           [], 1, r'entry 2 \("bad\\x81 \.txt"\): its name is no code page 932 text', {}),
    "wrong password": (good_sfx, ["--password", "nope"], 3, r"in\.exe: wrong password", {}),
    "truncated file": (lambda s: s.wrap_truncated(), [], 1, r"not a self-decrypting file", {}),
    # Its missing blocks are found in the block table, before anything is written.
    "truncated body": (lambda s: s.wrap_short_body(), [], 1, r"the packed cabinet is refused: damaged cabinet", {}),
    "oversized name": (lambda s: s.raw(container(PROGRAM, b"x", name_length=0xFFFFFFFF)), [], 1,
                       r"not a self-decrypting file, or its container is damaged", {}),
    "oversized salt": (lambda s: s.raw(container(PROGRAM, b"x", salt=bytes(40))), [], 1,
                       r"container is damaged", {}),
    "oversized check": (lambda s: s.raw(container(PROGRAM, b"x", check_length=1 << 30)), [], 1,
                        r"container is damaged", {}),
    "offset past end": (lambda s: s.raw(PROGRAM + b"body" + (1 << 31).to_bytes(4, "little") + b"!$be7847d6f53$!"),
                        [], 1, r"container is damaged", {}),
    "bad block after a good file": (
        lambda s: s.wrap(stored_cabinet([(b"first.bin", b"A" * 32768, 0), (b"second.bin", b"B" * 100, 0)],
                                        bad_checksum_block=1)),
        [], 1, r"second\.bin: its data in the cabinet: data block checksum mismatch", {}),  # first.bin taken back
    "symbolic link on the way": (outside_link_setup, ["--overwrite"], 1, r"a symbolic link lies on its way", {}),
    "existing output folder": (lambda s: (s.dir.joinpath("out").mkdir(), good_sfx(s))[1], [], 4,
                               r"out/: exists; nothing unpacked", {}),
    "missing file": (lambda s: s.dir / "nothing.exe", [], 1, r"nothing\.exe: No such file or directory", {}),
    "plain file": (lambda s: s.raw(b"just text"), [], 1, r"not a self-decrypting file", {}),
}


class HostileUnpackTest(Sandbox):
    def raw(self, data):
        path = self.dir / "in.exe"
        path.write_bytes(data)
        return path

    def wrap_truncated(self):
        sfx = good_sfx(self)
        sfx.write_bytes(sfx.read_bytes()[:-7])
        return sfx

    def wrap_short_body(self):
        sfx = self.wrap(stored_cabinet([(b"big.bin", os.urandom(200000), 0)]))
        program, rest = sealed_body(sfx)
        shortened = rest[:len(rest) - 100000]
        return self.raw(program + shortened + len(program).to_bytes(4, "little") + b"!$be7847d6f53$!")

    def test_hostile_inputs(self):
        for name, (make, extra, code, message, left) in HOSTILE.items():
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                sfx = make(self)
                before = {p for p in self.dir.rglob("*") if "out" not in p.relative_to(self.dir).parts}
                got, _, err = run("unpack", sfx, "--password", "pw", "--to", self.dir / "out", *extra)
                self.assertClean(got, err)
                self.assertEqual(got, code, err)
                self.assertRegex(err, message)
                after = {p for p in self.dir.rglob("*") if "out" not in p.relative_to(self.dir).parts}
                self.assertEqual(after, before, "written outside the output folder")
                self.assertEqual(tree(self.dir / "out"), left)

    def test_shared_cabinets(self):
        for cab in sorted(CABS.glob("*.cab")):
            with self.subTest(cab.stem):
                self.tearDown()
                self.setUp()
                sfx = self.wrap(cab.read_bytes())
                got, _, err = run("unpack", sfx, "--password", "pw", "--to", self.dir / "out")
                self.assertClean(got, err)
                if cab.stem not in GOOD_CABINETS:
                    self.assertEqual(got, 1, err)
                    self.assertRegex(err, r"(packed cabinet|its data in the cabinet|another cabinet)")
                    continue
                self.assertEqual(got, 0, err)
                if cab.stem == "la-cab_filename_cp932":
                    self.assertEqual(sorted(tree(self.dir / "out")), ["表だよ/一覧表.txt", "表だよ/漢字.txt"])
                    continue
                oracle = self.dir / "oracle"
                subprocess.run(["cabextract", "-q", "-d", oracle, cab], check=True, capture_output=True)
                self.assertEqual(tree(self.dir / "out"), tree(oracle))


def limit_file_size(limit):
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # writes beyond the limit fail instead
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


class FullDiskTest(Sandbox):
    """`seal` copies a sealed file unchanged; allowed to write only 200 KB to a
    file, the copy fails part-way and nothing is left under the final name."""

    def test_a_failed_copy_leaves_nothing_under_the_final_name(self):
        data = self.dir / "big.bin"
        data.write_bytes(os.urandom(300_000))
        code, _, err = run("seal", "--keys", KEYS / "main", data, "--to", self.dir / "sealed")
        self.assertEqual(code, 0, err)
        sealed = self.dir / "sealed" / "big.bin"
        target = self.dir / "copy"
        target.mkdir()
        limited = subprocess.run([SEALTOOL, "seal", "--keys", KEYS / "main", sealed, "--to", target],
                                 capture_output=True, env=ENV, timeout=120, preexec_fn=limit_file_size(200 * 1024))
        self.assertNotIn(limited.returncode, (0, SANITIZED), limited.stderr)
        self.assertEqual(list(target.iterdir()), [])
        code, _, err = run("seal", "--keys", KEYS / "main", sealed, "--to", target)
        self.assertEqual(code, 0, err)
        self.assertEqual((target / "big.bin").read_bytes(), sealed.read_bytes())


class RoundTripTest(Sandbox):
    def make_tree(self):
        src = self.dir / "src"
        (src / "日本語").mkdir(parents=True)
        (src / "sub").mkdir()
        (src / "日本語" / "ソース表.txt").write_bytes(b"\x83\x5c bytes")
        (src / "sub" / "big.bin").write_bytes(os.urandom(3_000_000))
        (src / "empty.txt").write_bytes(b"")
        readonly = src / "sub" / "readonly.txt"
        readonly.write_bytes(b"keep")
        readonly.chmod(0o444)
        os.utime(src / "empty.txt", (time.time(), 1_600_000_000))  # 2020-09-13, an even second
        return src

    def test_pack_unpack_keeps_names_times_and_read_only(self):
        src = self.make_tree()
        sfx = self.dir / "docs.exe"
        code, out, err = run("pack", sfx, "--password", "secret", "--unsealer", self.program, src)
        self.assertClean(code, err)
        self.assertEqual(code, 0, err)
        self.assertEqual(out, f"{sfx}: 4 files\n")
        self.assertTrue(sfx.read_bytes().startswith(PROGRAM))
        code, out, err = run("unpack", sfx, "--password-stdin", "--verbose", stdin=b"secret\n")
        self.assertClean(code, err)
        self.assertEqual(code, 0, err)
        unpacked = self.dir / "docs"  # named after the program, beside it
        self.assertEqual(tree(unpacked), tree(src))
        self.assertEqual(len(out.splitlines()), 4)
        self.assertEqual(stat.S_IMODE((unpacked / "sub" / "readonly.txt").stat().st_mode) & 0o222, 0)
        self.assertNotEqual(stat.S_IMODE((unpacked / "empty.txt").stat().st_mode) & 0o200, 0)
        self.assertEqual((unpacked / "empty.txt").stat().st_mtime, 1_600_000_000)

    def test_pack_from_a_folder_keeps_the_names_paths_below_it(self):
        src = self.make_tree()
        salt = "00112233445566778899aabbccddeeff"
        made = []
        for name in ("a.exe", "b.exe"):
            code, _, err = run("pack", self.dir / name, "--password", "pw", "--unsealer", self.program, "--from", src,
                               "--test-salt", salt, "日本語", "empty.txt")
            self.assertClean(code, err)
            self.assertEqual(code, 0, err)
            made.append((self.dir / name).read_bytes())
        code, out, _ = run("info", self.dir / "a.exe")
        self.assertIn(f"salt {salt}, password check {md5(bytes.fromhex(salt) + b'pw')}, files 2", out)
        # The container names its cabinet after the program; all else is the same for the same salt.
        self.assertEqual(made[0].replace(b"a.CAB", b"b.CAB"), made[1])
        self.assertEqual(run("unpack", self.dir / "a.exe", "--password", "pw")[0], 0)
        self.assertEqual(tree(self.dir / "a"), {"日本語/ソース表.txt": b"\x83\x5c bytes", "empty.txt": b""})

    def test_pack_option_refusals(self):
        src = self.make_tree()
        # (what, arguments after the program, exit code, message)
        cases = [
            ("a name leading out of --from", ["--from", src / "sub", "../empty.txt"], 1, r"not a name inside"),
            ("an absolute name with --from", ["--from", src, src / "empty.txt"], 1, r"not a name inside"),
            ("a missing name in --from", ["--from", src, "gone.txt"], 1, r"gone\.txt: No such file"),
            ("a short salt", ["--test-salt", "0011", src], 2, r"--test-salt needs 32 hexadecimal digits"),
            ("a salt that is no hex", ["--test-salt", "zz" * 16, src], 2, r"--test-salt needs 32 hexadecimal digits"),
        ]
        for what, extra, exit_code, message in cases:
            with self.subTest(what):
                code, _, err = run("pack", self.dir / "p.exe", "--password", "x", "--unsealer", self.program, *extra)
                self.assertClean(code, err)
                self.assertEqual(code, exit_code, err)
                self.assertRegex(err, message)
                self.assertFalse((self.dir / "p.exe").exists())

    def test_pack_refuses_names_without_code_page_932(self):
        for name in ["😀.txt", "bad\udcff.txt", "back\\slash.txt"]:
            with self.subTest(name):
                src = self.dir / "src"
                shutil.rmtree(src, ignore_errors=True)
                src.mkdir()
                (src / "fine.txt").write_bytes(b"1")
                (src / os.fsencode(name).decode("utf-8", "surrogateescape")).write_bytes(b"2")
                code, _, err = run("pack", self.dir / "p.exe", "--password", "x", "--unsealer", self.program, src)
                self.assertClean(code, err)
                self.assertEqual(code, 1, err)
                self.assertRegex(err, r"cannot be written in code page 932; nothing packed")
                self.assertFalse((self.dir / "p.exe").exists())

    def test_seal_open_and_their_refusals(self):
        src = self.make_tree()
        data = src / "sub" / "big.bin"
        code, _, err = run("seal", "--keys", KEYS / "main", data, "--to", self.dir / "sealed")
        self.assertEqual(code, 0, err)
        sealed = self.dir / "sealed" / "big.bin"
        self.assertTrue(sealed.read_bytes().startswith(b"$be7847d6f53$"))
        digest = (KEYS / "main" / "company.md5").read_text().strip()
        self.assertEqual(run("info", sealed)[1], f"{sealed}: sealed, key digest {digest}\n")
        code, _, err = run("open", "--keys", KEYS / "main", sealed, "--to", self.dir / "opened")
        self.assertEqual(code, 0, err)
        self.assertEqual((self.dir / "opened" / "big.bin").read_bytes(), data.read_bytes())

        cases = [
            (["open", "--keys", KEYS / "other", sealed, "--to", self.dir / "other"], 1,
             r"sealed with another company key", self.dir / "other"),
            (["seal", "--keys", self.dir, data, "--to", self.dir / "nokeys"], 1,
             r"TessDRUN\.sys: No such file or directory", self.dir / "nokeys"),
            (["seal", "--keys", KEYS / "main", src, "--to", self.dir / "folder"], 1, r"src: is a folder",
             self.dir / "folder"),
            (["open", "--keys", KEYS / "main", sealed, "--to", self.dir / "opened"], 4, r"exists\. Overwrite\?",
             None),
            (["seal", "--keys", KEYS / "main", "--overwrite", data, "--to", self.dir / "readonly"], 1,
             r"big\.bin: the existing file cannot be replaced \(read-only\?\) \(Permission denied ", None),
            (["seal", "--to", self.dir], 2, r"seal: no file given", None),
            (["unpack", sealed], 2, r"no password: give --password P", None),
            (["info", "--to", self.dir, sealed], 2, r"info: unknown option --to", None),
        ]
        (self.dir / "readonly").mkdir()
        (self.dir / "readonly" / "big.bin").write_bytes(b"mine")
        (self.dir / "readonly" / "big.bin").chmod(0o444)
        for args, code, message, absent in cases:
            with self.subTest(" ".join(map(str, args[:2]))):
                got, _, err = run(*args, stdin=b"")
                self.assertClean(got, err)
                self.assertEqual(got, code, err)
                self.assertRegex(err, message)
                if absent:
                    self.assertFalse(absent.exists())
        self.assertEqual((self.dir / "opened" / "big.bin").read_bytes(), data.read_bytes())
        self.assertEqual((self.dir / "readonly" / "big.bin").read_bytes(), b"mine")

    def test_pack_skips_links_to_folders_and_broken_links_naming_them(self):
        src = self.dir / "src"
        src.mkdir()
        (src / "file.txt").write_bytes(b"1")
        (src / "to-file.txt").symlink_to(src / "file.txt")
        (src / "loop").symlink_to(src)
        (src / "broken").symlink_to(self.dir / "nowhere")
        code, out, err = run("pack", self.dir / "p.exe", "--password", "x", "--unsealer", self.program, src)
        self.assertClean(code, err)
        self.assertEqual((code, out), (0, f"{self.dir / 'p.exe'}: 2 files\n"), err)
        for link in ["loop", "broken"]:
            self.assertIn(f"{src / link}: a symbolic link to a folder, or broken; not packed", err)

    def test_terminal_gets_a_silent_password_prompt_and_a_progress_bar(self):
        src = self.make_tree()
        sfx = self.dir / "docs.exe"
        self.assertEqual(run("pack", sfx, "--password", "typed secret", "--unsealer", self.program, src)[0], 0)
        master, slave = pty.openpty()
        process = subprocess.Popen([SEALTOOL, "unpack", sfx], stdin=slave, stdout=subprocess.DEVNULL, stderr=slave,
                                   env=ENV)
        os.close(slave)
        seen = b""
        try:
            while b"Password: " not in seen:
                self.assertTrue(select.select([master], [], [], 60)[0], seen)
                seen += os.read(master, 4096)
            os.write(master, b"typed secret\n")
            while True:
                if not select.select([master], [], [], 60)[0]:
                    break
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # the other side closed
                    break
                if not chunk:
                    break
                seen += chunk
            self.assertEqual(process.wait(timeout=60), 0, seen)
        finally:
            process.kill()
            process.wait()
            os.close(master)
        self.assertNotIn(b"typed secret", seen)
        self.assertIn(b"] 4/4", seen)
        self.assertEqual(tree(self.dir / "docs"), tree(src))
        # Not a terminal: no bar.
        shutil.rmtree(self.dir / "docs")
        code, _, err = run("unpack", sfx, "--password", "typed secret")
        self.assertEqual((code, err), (0, ""))

    def test_help_for_every_command(self):
        for command in ["seal", "open", "info", "pack", "unpack"]:
            with self.subTest(command):
                code, out, err = run(command, "--help")
                self.assertEqual((code, err), (0, ""))
                self.assertTrue(out.startswith(f"usage: sealtool {command} "), out)
                self.assertIn("Exit status: 0 done, 1 failed, 2 usage, 3 wrong password", out)


if __name__ == "__main__":
    unittest.main()
