"""Unsealer's dialogs as a user meets them: typing the password again after a
wrong one, and message boxes drawn on the real screen."""
import os
import subprocess
import time
import unittest

from guidriver import end_leftovers, DriverError, Session, WINE_RUN, win_path

from unsealer_ui import *  # noqa: F401,F403 (texts and ids)

SFXMAKER = os.environ["TESS_SFXMAKER"]


class UnsealerDialogTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.addCleanup(self.session.close)
        self.temp = self.session.folder / "temp"
        self.temp.mkdir()

    def make_sfx(self, name, password):
        source = self.session.folder / "source"
        source.mkdir(exist_ok=True)
        (source / "a.txt").write_bytes(b"alpha\r\n")
        output = self.session.folder / name
        subprocess.run([WINE_RUN, SFXMAKER, win_path(output), "--unsealer", win_path(UNSEALER), "--password", password,
                        "--folder", win_path(source)], check=True, timeout=300, capture_output=True)
        self.session.start_detached(output, set_var="TEMP=" + win_path(self.temp))
        return self.session.wait_window(name, PASSWORD_TITLE)

    def expect_message(self, exe, text, answer="ok"):
        box = self.session.wait_msgbox(exe, 60000)
        self.assertEqual((box["title"], box["text"]), (CAPTION, text))
        self.session.answer(box["hwnd"], answer)

    def wait_for_focus_on(self, hwnd, control_id, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            try:
                focus = self.session.focus(hwnd)
                if focus["id"] == control_id:
                    return focus
            except DriverError:
                pass  # no window of the program has the focus yet
            self.assertLess(time.monotonic(), deadline, f"control {control_id} never got the focus")
            time.sleep(0.2)

    def test_typing_after_a_wrong_password_replaces_it(self):
        dialog = self.make_sfx("retype.exe", "right")
        self.wait_for_focus_on(dialog["hwnd"], IDC_PASSWORD)
        self.session.type_text(dialog["hwnd"], "wrong")
        self.session.click(dialog["hwnd"], IDC_RUN)
        self.expect_message("retype.exe", WRONG_PASSWORD)

        # Back with the typed password selected, so that typing replaces it.
        focus = self.wait_for_focus_on(dialog["hwnd"], IDC_PASSWORD)
        self.assertEqual((focus["selStart"], focus["selEnd"]), (0, len("wrong")))
        self.session.type_text(dialog["hwnd"], "right")
        self.session.click(dialog["hwnd"], IDC_RUN)
        self.expect_message("retype.exe", UNSEALED)
        self.session.wait_exit("retype.exe")
        self.assertEqual((self.session.folder / "retype" / "a.txt").read_bytes(), b"alpha\r\n")


def setUpModule():
    end_leftovers()


if __name__ == "__main__":
    unittest.main()
