"""Unsealer's dialogs as a user meets them: typing the password again after a
wrong one, and message boxes drawn on the real screen."""
import os
import subprocess
import time
import unittest

from guidriver import end_leftovers, DriverError, Session, win_path

from sfx import make_sfx
from unsealer_ui import *  # noqa: F401,F403 (texts and ids)



def screen_area(png, window):
    """The pixels (r, g, b) of a window's rectangle in a screenshot of the screen."""
    ppm = subprocess.run(["pngtopnm", str(png)], capture_output=True, check=True, timeout=30).stdout
    magic, width, height, maxval, pixels = ppm.split(maxsplit=4)
    assert (magic, maxval) == (b"P6", b"255"), "pngtopnm writes 8-bit colour"
    width = int(width)
    return [tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])
            for y in range(window["top"], window["bottom"]) for x in range(window["left"], window["right"])]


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
        output = make_sfx(self.session.folder / name, password, folder=source)
        self.session.start_detached(output, set_var="TEMP=" + win_path(self.temp))
        return self.session.wait_window(name, PASSWORD_TITLE)

    def expect_message(self, exe, text, answer="ok", caption=CAPTION, shot=None):
        """Waits for a message box, checks it and answers it; with `shot`, first
        checks on a screenshot of the screen that the box is drawn there."""
        box = self.session.wait_msgbox(exe, 60000)
        self.assertEqual((box["title"], box["text"]), (caption, text))
        if shot:
            self.assert_drawn_on_screen(box, shot)
        self.session.answer(box["hwnd"], answer)

    def assert_drawn_on_screen(self, window, shot):
        """The window's area on the screen shows a drawn window: mostly the
        light face colour of a dialog, not a black rectangle."""
        pixels = screen_area(self.session.screenshot(shot), window)
        black = sum(1 for p in pixels if max(p) < 32)
        light = sum(1 for p in pixels if min(p) > 200)
        self.assertLess(black, len(pixels) // 4, f"{shot}: {black} of {len(pixels)} pixels are black")
        self.assertGreater(light, len(pixels) // 2, f"{shot}: only {light} of {len(pixels)} pixels are light")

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
        self.expect_message("retype.exe", WRONG_PASSWORD, shot="unsealer-wrong-password")

        # Back with the typed password selected, so that typing replaces it.
        focus = self.wait_for_focus_on(dialog["hwnd"], IDC_PASSWORD)
        self.assertEqual((focus["selStart"], focus["selEnd"]), (0, len("wrong")))
        self.session.type_text(dialog["hwnd"], "right")
        self.session.click(dialog["hwnd"], IDC_RUN)
        self.expect_message("retype.exe", UNSEALED, shot="unsealer-unsealed")
        self.session.wait_exit("retype.exe")
        self.assertEqual((self.session.folder / "retype" / "a.txt").read_bytes(), b"alpha\r\n")


    def test_boxes_of_the_password_dialog_and_the_job_are_drawn_on_the_screen(self):
        dialog = self.make_sfx("boxes.exe", "pw")
        self.session.click(dialog["hwnd"], IDC_RUN)
        self.expect_message("boxes.exe", NO_PASSWORD, shot="unsealer-no-password")
        output = self.session.folder / "boxes"
        output.mkdir()
        self.session.set_text(dialog["hwnd"], IDC_PASSWORD, "pw")
        self.session.click(dialog["hwnd"], IDC_RUN)
        self.expect_message("boxes.exe", OVERWRITE_QUESTION + win_path(output) + "\\", "yes", OVERWRITE_CAPTION,
                            shot="unsealer-overwrite-question")
        self.expect_message("boxes.exe", UNSEALED, shot="unsealer-unsealed-into-existing")
        self.session.wait_exit("boxes.exe")

    def test_cancel_question_is_drawn_on_the_screen(self):
        source = self.session.folder / "files"  # not "many", the output folder of many.exe
        source.mkdir()
        for index in range(1200):
            (source / f"file{index:04d}.bin").write_bytes(os.urandom(4096))
        program = self.session.folder / "many.exe"
        make_sfx(program, folder=source)
        self.session.start_detached(program, set_var="TEMP=" + win_path(self.temp))
        dialog = self.session.wait_window("many.exe", PASSWORD_TITLE)
        self.session.set_text(dialog["hwnd"], IDC_PASSWORD, "pw")
        self.session.click(dialog["hwnd"], IDC_RUN)
        progress = self.session.wait_window("many.exe", PROGRESS_TITLE, timeout=60000)
        deadline = time.monotonic() + 120
        while not self.session.control(progress["hwnd"], IDCANCEL)["enabled"]:
            self.assertLess(time.monotonic(), deadline, "Cancel never became available")
        self.session.click(progress["hwnd"], IDCANCEL)
        self.expect_message("many.exe", CANCEL_QUESTION, "yes", shot="unsealer-cancel-question")
        self.session.wait_exit("many.exe", 60000)


def setUpModule():
    end_leftovers()


if __name__ == "__main__":
    unittest.main()
