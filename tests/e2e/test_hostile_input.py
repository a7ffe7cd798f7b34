"""Hand-made hostile self-decrypting files through `sealtool unpack` under
Wine: names of devices, entries that claim more than the cabinet holds or
share their bytes (decompression bombs), names that differ only in case, paths
too long for Windows and a damaged body. Each is refused with its reason, ends
(a device never blocks it), and leaves nothing in the output folder or the
work folder. Also a sealed file cut off in its header, refused when opened.
(A copy that fails part-way is tested natively: a file-size limit on a Wine
process can reach the prefix's shared helpers.)"""
import os
import struct
import subprocess
import unittest
from pathlib import Path

from guidriver import Session, WINE_RUN, driver, end_leftovers, win_path
from sfx import make_sfx

SEALTOOL = os.environ["TESS_SEALTOOL"]
KEYTOOL = os.environ["TESS_KEYTOOL"]
RUN_TIMEOUT = 180  # seconds; a run that blocks on a device fails here

UNSAFE = "names a device or is too long"
COLLISION = "names differ only in case"
RANGE = "claims bytes its folder does not hold"


def stored_cabinet(entries):
    """A cabinet of one stored folder. `entries`: (name, data) or (name, data,
    claimed offset, claimed size); the folder holds every entry's data in order."""
    body = b"".join(entry[1] for entry in entries)
    files = b""
    offset = 0
    for entry in entries:
        name, data = entry[0], entry[1]
        claimed_offset, claimed_size = (entry[2], entry[3]) if len(entry) > 2 else (offset, len(data))
        files += struct.pack("<IIHHHH", claimed_size, claimed_offset, 0, 0x5A21, 0x6000, 0x20)
        files += name.encode("cp932") + b"\0"
        offset += len(data)
    blocks = [body[i:i + 32768] for i in range(0, len(body), 32768)] or [b""]
    data = b"".join(struct.pack("<IHH", 0, len(block), len(block)) + block for block in blocks)
    header_size, folder_size = 36, 8
    files_offset = header_size + folder_size
    data_offset = files_offset + len(files)
    total = data_offset + len(data)
    header = b"MSCF" + struct.pack("<IIIIIBBHHHHH", 0, total, 0, files_offset, 0, 3, 1, 1, len(entries), 0, 0, 0)
    folder = struct.pack("<IHH", data_offset, len(blocks), 0)
    return header + folder + files + data


def rename_container(program, name):
    """Gives the container appended to `program` another Name."""
    data = bytearray(program.read_bytes())
    start = struct.unpack_from("<I", data, len(data) - 19)[0]
    old_length = struct.unpack_from("<I", data, start)[0]
    new_name = name.encode("cp932")
    data[start:start + 4 + old_length] = struct.pack("<I", len(new_name)) + new_name
    program.write_bytes(bytes(data))


class HostileUnpackTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.addCleanup(self.session.close)
        self.addCleanup(lambda: driver("kill", "--exe", "unsealtool.exe"))
        self.temp = self.session.folder / "temp"
        self.temp.mkdir()
        self.work = self.temp / "TSV4TMP"

    def unpack(self, program, target):
        """sealtool unpack with its own TEMP; (exit status, standard error)."""
        command = (f"set TEMP={win_path(self.temp)}&& {win_path(Path(SEALTOOL))} unpack {win_path(program)} "
                   f"--password pw --to {win_path(target)}")
        run = subprocess.run([WINE_RUN, "cmd", "/c", command], capture_output=True, timeout=RUN_TIMEOUT,
                             stdin=subprocess.DEVNULL)
        return run.returncode, run.stderr.decode("cp932", "replace")

    def sfx_of_cabinet(self, name, cabinet_bytes):
        cabinet = self.session.folder / "x.cab"
        cabinet.write_bytes(cabinet_bytes)
        return make_sfx(self.session.folder / name, cab=cabinet)

    def sfx_of_folder(self, name, files):
        source = self.session.folder / (name + ".src")
        for relative, data in files.items():
            (source / relative).parent.mkdir(parents=True, exist_ok=True)
            (source / relative).write_bytes(data)
        return make_sfx(self.session.folder / name, folder=source)

    def damaged_at_the_end(self, name):
        program = self.sfx_of_folder(name, {"a.txt": b"first", "sub/b.txt": b"second",
                                            "z.bin": os.urandom(200_000)})
        data = bytearray(program.read_bytes())
        data[len(data) - 19 - 1000] ^= 0x01  # in the last file's data
        program.write_bytes(bytes(data))
        return program

    def test_hostile_files_are_refused_and_leave_nothing(self):
        long_folder = "d" * 240  # within a stored name's 255 bytes, beyond a Windows folder path
        cases = [
            # what, program maker, reason(s) on standard error (None: the job's message only)
            ("container named after a device",
             lambda: self.renamed(self.sfx_of_folder("device.exe", {"a.txt": b"x"}), "COM1.CAB"), None),
            ("entry aux.txt", lambda: self.sfx_of_cabinet("auxentry.exe", stored_cabinet([("a.txt", b"x"),
                                                                                     ("aux.txt", b"y")])), UNSAFE),
            ("entry COM1 in a folder", lambda: self.sfx_of_cabinet("com.exe", stored_cabinet([("sub\\COM1", b"y")])),
             UNSAFE),
            ("entry CONIN$", lambda: self.sfx_of_cabinet("conin.exe", stored_cabinet([("CONIN$", b"y")])), UNSAFE),
            ("overlapping entries (bomb)",
             lambda: self.sfx_of_cabinet("bomb.exe", stored_cabinet(
                 [("big0.bin", b"\0" * 100_000)] + [(f"big{i}.bin", b"", 0, 100_000) for i in range(1, 20)])), RANGE),
            ("2 GB claimed, 100 bytes held",
             lambda: self.sfx_of_cabinet("claim.exe", stored_cabinet([("a.bin", b"q" * 100, 0, 2_000_000_000)])),
             RANGE),
            ("names differ only in case",
             lambda: self.sfx_of_cabinet("case.exe", stored_cabinet([("Readme.txt", b"1"), ("README.TXT", b"2")])),
             COLLISION),
            ("folder path too long for Windows",
             lambda: self.sfx_of_cabinet("long.exe", stored_cabinet([("a.txt", b"1"),
                                                                     (long_folder + "\\b.txt", b"2")])), UNSAFE),
            # The flipped byte lands in a block's data or, by the random data's layout, in its header.
            ("damaged last block", lambda: self.damaged_at_the_end("damaged.exe"),
             ("data block checksum mismatch", "damaged cabinet")),
        ]
        for index, (what, make, reason) in enumerate(cases):
            with self.subTest(what):
                program = make()
                target = self.session.folder / f"out{index}"
                status, errors = self.unpack(program, target)
                self.assertEqual(status, 1, errors)
                if isinstance(reason, str):
                    self.assertIn(reason, errors)
                elif reason:
                    self.assertTrue(any(text in errors for text in reason), errors)
                self.assertEqual(list(target.rglob("*")) if target.exists() else [], [])
                self.assertEqual(list(self.work.iterdir()) if self.work.exists() else [], [])

    def renamed(self, program, name):
        rename_container(program, name)
        return program


class DamagedSealedFileTest(unittest.TestCase):
    def test_a_sealed_file_cut_off_in_its_header_is_refused_when_opened(self):
        session = Session()
        self.addCleanup(session.close)
        keys = session.folder / "keys"
        keys.mkdir()
        run = dict(timeout=300, stdin=subprocess.DEVNULL, capture_output=True)
        subprocess.run([WINE_RUN, KEYTOOL, "create", win_path(keys), "--bits", "2048"], check=True, **run)
        cut = session.folder / "cut.txt"
        cut.write_bytes(b"$be7847d6f53$" + b"0123456789")  # 23 of the header's 45 bytes
        target = session.folder / "plain"
        opened = subprocess.run([WINE_RUN, SEALTOOL, "open", "--keys", win_path(keys), win_path(cut), "--to",
                                 win_path(target)], **run)
        self.assertNotEqual(opened.returncode, 0)
        self.assertIn("ファイルオープンに失敗しました。", opened.stdout.decode("cp932", "replace") +
                      opened.stderr.decode("cp932", "replace"))
        self.assertFalse((target / "cut.txt").exists())


def setUpModule():
    end_leftovers()
    os.makedirs(os.environ["TESS_E2E_TMP"], exist_ok=True)


if __name__ == "__main__":
    unittest.main()
