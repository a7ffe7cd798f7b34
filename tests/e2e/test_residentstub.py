"""residentstub end to end under Wine: the policy section as another process
reads it, the manager's objects it holds while it runs, and bad policy files."""
import os
import struct
import subprocess
import time
import unittest

from guidriver import Session, WINE_RUN, win_path

RESIDENTSTUB = os.environ["TESS_RESIDENTSTUB"]
READY_TIMEOUT = 60


def expected_record(fields):
    """The 92-byte record laid out here, independently of the program's layout."""
    def number(name):
        return fields.get(name, 0)

    def letters(name):
        return bytes(1 if chr(ord("A") + n) in fields.get(name, "") else 0 for n in range(26))

    return struct.pack("<4I26s2x2I I26s2x2I",
                       number("PolicyValid"), number("SelfDecryptAllowed"), number("PlaintextCopyAllowed"),
                       number("PlainSideByKind"), letters("PlainSideLetters"), number("PlainSideKindMask"),
                       number("PlainSideNetwork"), number("SealedSideByKind"), letters("SealedSideLetters"),
                       number("SealedSideKindMask"), number("SealedSideNetwork"))


def show():
    """What `residentstub show` reports, as a dict of its lines."""
    done = subprocess.run([WINE_RUN, RESIDENTSTUB, "show"], capture_output=True, timeout=120,
                          stdin=subprocess.DEVNULL, check=True)
    lines = done.stdout.decode("utf-8", "replace").splitlines()
    return dict(line.split(": ", 1) for line in lines if ": " in line)


class ResidentStubTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.addCleanup(self.session.close)
        self.session.exe_names.add("residentstub.exe")

    def write_policy(self, text):
        path = self.session.folder / "policy.txt"
        path.write_text(text)
        return path

    def start_stub(self, *args):
        """Starts the stand-in and waits for its ready line; returns the process and its output file."""
        output = self.session.folder / f"stub-{len(self.session.processes)}.out"
        with open(output, "wb") as out:
            process = subprocess.Popen([WINE_RUN, RESIDENTSTUB, *args], stdout=out, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL)
        self.session.processes.append(process)
        deadline = time.monotonic() + READY_TIMEOUT
        while True:
            ended = process.poll() is not None  # before reading: a quick program may end right after the line
            text = output.read_text(errors="replace")
            if "residentstub: ready" in text:
                break
            if ended or time.monotonic() > deadline:
                self.fail(f"residentstub {args} never became ready: {text!r}")
            time.sleep(0.2)
        return process, output

    def stop_stub(self, process, output):
        subprocess.run([WINE_RUN, RESIDENTSTUB, "stop"], check=True, timeout=120, stdin=subprocess.DEVNULL)
        self.assertEqual(process.wait(timeout=60), 0)
        self.assertIn("residentstub: stopped", output.read_text(errors="replace"))

    def test_section_holds_the_policy_file_while_it_runs(self):
        fields = {"PolicyValid": 1, "SelfDecryptAllowed": 1, "PlaintextCopyAllowed": 0,
                  "PlainSideLetters": "DEZ", "PlainSideNetwork": 1,
                  "SealedSideByKind": 1, "SealedSideKindMask": 0x12, "SealedSideLetters": "Q",
                  "SealedSideNetwork": 0}
        policy = self.write_policy(
            "# a policy for the test\n"
            "PolicyValid = 1\nSelfDecryptAllowed = 1\nPlaintextCopyAllowed = 0\n"
            "PlainSideLetters = dEZ\nPlainSideNetwork = 1\n"
            "SealedSideByKind = 1\nSealedSideKindMask = Fixed | Removable\nSealedSideLetters = Q\n"
            "SealedSideNetwork = 0\n")
        process, output = self.start_stub("--policy", win_path(policy), "--manager-key")
        seen = show()
        self.assertEqual(seen["section TESSCOREENC"], "present")
        self.assertEqual(bytes.fromhex(seen["record"]), expected_record(fields))
        self.assertEqual(seen["mutex TSCryptMutexObject"], "present")
        self.assertEqual(seen["manager key"], "present")
        self.assertRegex(seen["policy"], r"^valid=1 plain=DEZ plain-network=1 sealed=\S+ sealed-network=0 "
                                         r"self-decrypt=1 plaintext-copy=0$")
        self.stop_stub(process, output)
        gone = show()
        self.assertEqual((gone["section TESSCOREENC"], gone["mutex TSCryptMutexObject"], gone["manager key"]),
                         ("absent", "absent", "absent"))

    def test_bad_policy_file_names_line_and_field_and_creates_nothing(self):
        policy = self.write_policy("PolicyValid = 1\n\nPlainSideKindMask = System | Disk\n")
        done = subprocess.run([WINE_RUN, RESIDENTSTUB, "--policy", win_path(policy)], capture_output=True,
                              timeout=120, stdin=subprocess.DEVNULL)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn(b"line 3: PlainSideKindMask: unknown drive kind \"Disk\"", done.stderr)
        self.assertNotIn(b"ready", done.stdout)
        seen = show()
        self.assertEqual((seen["section TESSCOREENC"], seen["mutex TSCryptMutexObject"]), ("absent", "absent"))

    def test_without_section_and_mutex(self):
        process, output = self.start_stub("--no-section", "--no-mutex")
        seen = show()
        self.assertEqual((seen["section TESSCOREENC"], seen["mutex TSCryptMutexObject"], seen["manager key"]),
                         ("absent", "absent", "absent"))
        self.assertTrue(seen["policy"].startswith("valid=0 plain=- plain-network=0 sealed=- sealed-network=0"))
        self.stop_stub(process, output)

    def test_ends_with_the_program_it_started(self):
        process, output = self.start_stub("--no-section", "--start", "cmd.exe /c exit 3")
        self.assertEqual(process.wait(timeout=60), 0)
        self.assertIn("residentstub: the program ended with status 3", output.read_text(errors="replace"))


if __name__ == "__main__":
    unittest.main()
