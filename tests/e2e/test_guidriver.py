"""The driver itself: reading another process's list and tree views."""
import os
import unittest

from guidriver import Session, driver, end_leftovers

FIXTURE = os.environ["TESS_LISTTREE_FIXTURE"]


class RemoteControlsTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.addCleanup(self.session.close)
        program = self.session.copy_program(FIXTURE, "listtree.exe")
        self.session.start(program)
        self.window = self.session.wait_window("listtree.exe", "List and tree")["hwnd"]

    def test_list_view_rows_columns_and_selection(self):
        rows = driver("listview", self.window, 100)
        self.assertEqual([(r["texts"], r["selected"]) for r in rows],
                         [(["見積.txt", "12"], False), (["report.doc", "3456"], True), (["表.csv", "7"], False)])

    def test_tree_view_items_in_display_order(self):
        nodes = driver("treeview", self.window, 101)
        self.assertEqual([(n["depth"], n["text"], n["expanded"], n["selected"]) for n in nodes],
                         [(0, "マイ コンピュータ", True, False), (1, "C:", False, True), (2, "資料", False, False),
                          (1, "D:", False, False), (0, "ネットワーク", False, False)])

    def test_missing_control_is_an_error(self):
        with self.assertRaises(AssertionError):
            driver("listview", self.window, 999)


def setUpModule():
    end_leftovers()


if __name__ == "__main__":
    unittest.main()
