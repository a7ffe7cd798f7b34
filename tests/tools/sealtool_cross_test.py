"""The same bytes on both platforms: the native sealtool against sealtool.exe under Wine."""
import os
import shutil
import stat
import subprocess
import tempfile
import unittest
from pathlib import Path

WINE_RUN = os.environ["TESS_WINE_RUN"]
EXE = os.environ["TESS_SEALTOOL"]
NATIVE = os.environ["TESS_NATIVE_SEALTOOL"]
UNSEALER = os.environ["TESS_UNSEALER"]
KEYS = Path(os.environ["TESS_KEY_FIXTURES"]) / "main"
MTIME = 1_600_000_000  # an even second: DOS times keep two-second steps


def win(path):
    return "Z:" + str(path).replace("/", "\\")


def exe(*args):
    result = subprocess.run([WINE_RUN, EXE, *map(str, args)], capture_output=True, timeout=300,
                            stdin=subprocess.DEVNULL)
    return result.returncode, result.stderr.decode("cp932", errors="replace")


def native(*args):
    result = subprocess.run([NATIVE, *map(str, args)], capture_output=True, timeout=300, stdin=subprocess.DEVNULL)
    return result.returncode, result.stderr.decode(errors="replace")


def snapshot(folder):
    """{relative UTF-8 name: (bytes, mtime, read-only)} of every file below folder."""
    result = {}
    for path in sorted(Path(folder).rglob("*")):
        if path.is_file():
            info = path.stat()
            result[str(path.relative_to(folder))] = (path.read_bytes(), int(info.st_mtime),
                                                     not info.st_mode & stat.S_IWUSR)
    return result


class CrossPlatformTest(unittest.TestCase):
    def setUp(self):
        if not Path(NATIVE).is_file():
            self.fail(f"no native sealtool at {NATIVE}: build the native tree first (scripts/test.sh does)")
        self.dir = Path(tempfile.mkdtemp(prefix="sealtool-cross-"))
        self.addCleanup(self.cleanup)

    def cleanup(self):
        for path in self.dir.rglob("*"):
            path.chmod(path.stat().st_mode | stat.S_IWUSR)
        shutil.rmtree(self.dir)

    def make_tree(self):
        src = self.dir / "src"
        (src / "日本語フォルダ").mkdir(parents=True)
        (src / "sub").mkdir()
        files = {"日本語フォルダ/ソース表.txt": b"\x83\x5c", "sub/big.bin": os.urandom(1_500_000),
                 "empty.txt": b"", "sub/readonly.txt": b"keep"}
        for name, data in files.items():
            (src / name).write_bytes(data)
            os.utime(src / name, (MTIME, MTIME))
        (src / "sub" / "readonly.txt").chmod(0o444)
        return src

    def test_sealed_files_open_on_the_other_platform(self):
        data = self.dir / "data.bin"
        data.write_bytes(os.urandom(300_000))
        self.assertEqual(native("seal", "--keys", KEYS, data, "--to", self.dir / "native-sealed"), (0, ""))
        code, err = exe("seal", "--keys", win(KEYS), win(data), "--to", win(self.dir / "exe-sealed"))
        self.assertEqual(code, 0, err)
        native_sealed = (self.dir / "native-sealed" / "data.bin").read_bytes()
        self.assertEqual(native_sealed, (self.dir / "exe-sealed" / "data.bin").read_bytes())

        code, err = exe("open", "--keys", win(KEYS), win(self.dir / "native-sealed" / "data.bin"), "--to",
                        win(self.dir / "exe-opened"))
        self.assertEqual(code, 0, err)
        self.assertEqual((self.dir / "exe-opened" / "data.bin").read_bytes(), data.read_bytes())
        self.assertEqual(native("open", "--keys", KEYS, self.dir / "exe-sealed" / "data.bin", "--to",
                                self.dir / "native-opened"), (0, ""))
        self.assertEqual((self.dir / "native-opened" / "data.bin").read_bytes(), data.read_bytes())

    def test_native_pack_unpacks_with_sealtool_exe(self):
        src = self.make_tree()
        program = self.dir / "native.exe"
        self.assertEqual(native("pack", program, "--password", "pw", "--unsealer", UNSEALER, "--quiet", src),
                         (0, ""))
        result = subprocess.run([WINE_RUN, EXE, "unpack", win(program), "--password", "pw", "--to",
                                 win(self.dir / "out"), "--verbose"], capture_output=True, timeout=300,
                                stdin=subprocess.DEVNULL)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.decode().split(), "file 1 of 4 file 2 of 4 file 3 of 4 file 4 of 4".split())
        self.assertEqual(snapshot(self.dir / "out"), snapshot(src))

    def test_exe_pack_unpacks_natively(self):
        src = self.make_tree()
        program = self.dir / "windows.exe"
        code, err = exe("pack", win(program), "--password", "pw", "--unsealer", win(UNSEALER), win(src))
        self.assertEqual(code, 0, err)
        self.assertEqual(native("unpack", program, "--password", "pw", "--to", self.dir / "out"), (0, ""))
        self.assertEqual(snapshot(self.dir / "out"), snapshot(src))


if __name__ == "__main__":
    unittest.main()
