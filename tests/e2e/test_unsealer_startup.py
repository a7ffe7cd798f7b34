"""Unsealer start-up: container check, single instance, password dialog, version box."""
import os
import subprocess
import unittest

from guidriver import end_leftovers, Session, WINE_RUN

from unsealer_ui import *  # noqa: F401,F403 (texts and ids)

PAYLOADTOOL = os.environ["TESS_PAYLOADTOOL"]


class UnsealerStartupTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.addCleanup(self.session.close)

    def sealed_copy(self, name):
        """A copy of Unsealer carrying a small container, as a self-decrypting file does."""
        program = self.session.copy_program(UNSEALER, name)
        body = self.session.folder / (name + ".CAB")
        body.write_bytes(b"MSCF sample body")
        subprocess.run([WINE_RUN, PAYLOADTOOL, "append", str(program), str(body), "--count", "1",
                        "--salt", "00112233445566778899aabbccddeeff",
                        "--check", "0123456789abcdef0123456789abcdef"], check=True, timeout=30)
        return program

    def open_password_dialog(self, name):
        self.session.start(self.sealed_copy(name))
        return self.session.wait_window(name, PASSWORD_TITLE)

    def test_bare_program_reports_missing_container_and_ends(self):
        program = self.session.copy_program(UNSEALER, "bare.exe")
        self.session.start(program)
        box = self.session.wait_msgbox("bare.exe")
        self.assertEqual((box["title"], box["text"]), (CAPTION, NO_PAYLOAD))
        self.session.screenshot("unsealer-no-container")
        self.session.answer(box["hwnd"], "ok")
        self.session.wait_exit("bare.exe")

    def test_program_with_container_shows_password_dialog(self):
        dialog = self.open_password_dialog("report.exe")
        controls = {c["id"]: c for c in self.session.controls(dialog["hwnd"])}
        self.assertEqual(controls[IDC_RUN]["text"], "実行")
        self.assertEqual(controls[IDCANCEL]["text"], "ｷｬﾝｾﾙ")
        self.assertEqual(controls[IDC_PASSWORD]["class"].lower(), "edit")
        self.assertIn("パスワードを入力してください。", [c["text"] for c in self.session.controls(dialog["hwnd"])])
        self.session.set_text(dialog["hwnd"], IDC_PASSWORD, "秘密")
        self.session.screenshot("unsealer-password-dialog")
        self.session.click(dialog["hwnd"], IDCANCEL)
        self.session.wait_exit("report.exe")

    def test_empty_password_is_refused_and_dialog_stays(self):
        dialog = self.open_password_dialog("empty.exe")
        self.session.click(dialog["hwnd"], IDC_RUN)
        box = self.session.wait_msgbox("empty.exe")
        self.assertEqual((box["title"], box["text"]), (CAPTION, NO_PASSWORD))
        self.session.answer(box["hwnd"], "ok")
        again = self.session.wait_window("empty.exe", PASSWORD_TITLE)
        self.assertEqual(again["hwnd"], dialog["hwnd"])

    def test_second_instance_is_refused_and_first_keeps_running(self):
        first = self.open_password_dialog("first.exe")
        self.session.start(self.sealed_copy("second.exe"))
        box = self.session.wait_msgbox("second.exe")
        self.assertEqual((box["title"], box["text"]), (CAPTION, ALREADY_RUNNING))
        self.session.answer(box["hwnd"], "ok")
        self.session.wait_exit("second.exe")
        self.assertEqual(self.session.wait_window("first.exe", PASSWORD_TITLE)["hwnd"], first["hwnd"])

    def test_instance_lock_is_released_when_the_program_ends(self):
        first = self.open_password_dialog("earlier.exe")
        self.session.click(first["hwnd"], IDCANCEL)
        self.session.wait_exit("earlier.exe")
        later = self.open_password_dialog("later.exe")
        self.assertEqual(later["title"], PASSWORD_TITLE)

    def test_system_menu_item_opens_version_box(self):
        dialog = self.open_password_dialog("about.exe")
        self.session.syscommand(dialog["hwnd"], IDM_ABOUTBOX)
        about = self.session.wait_window("about.exe", ABOUT_TITLE)
        texts = [c["text"] for c in self.session.controls(about["hwnd"])]
        self.assertIn("Unsealer Version 1.0", texts)
        self.session.screenshot("unsealer-version-box")
        self.session.click(about["hwnd"], IDOK)
        self.assertEqual(self.session.wait_window("about.exe", PASSWORD_TITLE)["hwnd"], dialog["hwnd"])


def setUpModule():
    end_leftovers()


if __name__ == "__main__":
    unittest.main()
