"""The clipboard at exit: the copied path stays on the clipboard once the program has
ended where the desktop runs a clipboard manager, and the exit asks nobody and waits for
nobody where none runs or the clipboard is no longer ours."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import (FakeTreeCase, setUpModule,  # noqa: E402,F401
                             tearDownModule)
from plovik_e2e.clipboard_manager import (SilentManager, XfceManager,  # noqa: E402
                                          xfsettingsd_available)
from plovik_e2e.listview import SENTINEL  # noqa: E402
from plovik_e2e.program import Program, wait_gone  # noqa: E402

PATH = b"/dev/ttyUSB0\n"
# Every text format the program serves for an ASCII path.
TEXT_TARGETS = ["UTF8_STRING", "text/plain;charset=utf-8", "TEXT", "STRING", "text/plain"]


class ExitCase(FakeTreeCase):
    def setUp(self):
        super().setUp()
        self.devices.add_usb("ttyUSB0")

    def copy_row(self):
        """Clicks the one row and waits until its path is on the clipboard."""
        text = self.view.click_and_read(75, self.view.half_row_y(2))
        self.assertEqual(text, PATH.decode())

    def exit_from_menu(self):
        """The menu's "exit"; waits until the program and its X connection are gone and
        returns its exit status."""
        pid = self.program.window_pid()
        self.window.click(75, 40, button=3)
        time.sleep(0.3)
        self.session.run(["xdotool", "key", "Down", "Down", "Down", "Return"], check=True)
        status = self.program.wait_exit(timeout=30)
        wait_gone(pid)
        return status

    def read_target(self, target):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                                env=self.session.env, capture_output=True, timeout=10)
        return result.stdout if result.returncode == 0 else None


class WithXfceManager(ExitCase):
    def setUp(self):
        super().setUp()
        ok, why = xfsettingsd_available()
        if not ok:
            self.skipTest(why)
        self.manager = XfceManager(self.session).__enter__()
        self.addCleanup(self.manager.__exit__, None, None, None)

    def test_copied_path_stays_on_the_clipboard_after_exit(self):
        self.start()
        self.copy_row()
        self.assertEqual(self.exit_from_menu(), 0)
        self.assertEqual(self.program.stderr(), "")
        for target in ("UTF8_STRING", "text/plain;charset=utf-8", "STRING", "text/plain"):
            self.assertEqual(self.read_target(target), PATH, target)


class WithSilentManager(ExitCase):
    """A manager that never answers: the exit asks it once and still ends."""

    def setUp(self):
        super().setUp()
        self.manager = SilentManager(self.session).__enter__()
        self.addCleanup(self.manager.__exit__, None, None, None)

    def test_exit_asks_to_keep_every_text_format(self):
        self.start()
        self.copy_row()
        self.assertEqual(self.exit_from_menu(), 0)
        self.assertEqual(self.manager.requests, [("SAVE_TARGETS", TEXT_TARGETS)])

    def test_a_new_start_opens_its_window_while_the_last_one_hands_over(self):
        self.start()
        self.copy_row()
        self.window.click(75, 40, button=3)
        time.sleep(0.3)
        self.session.run(["xdotool", "key", "Down", "Down", "Down", "Return"], check=True)
        # Asked, the manager keeps the closing program waiting for an answer.
        self.assertTrue(self.manager.asked.wait(timeout=30))
        again = Program(self.session, wrapper=self.devices.launcher()).start()
        self.addCleanup(again.stop)
        again.wait_window()
        self.assertEqual(again.stderr(), "", "not turned away as a second start")
        self.assertEqual(self.program.wait_exit(timeout=30), 0)

    def test_nothing_is_handed_over_when_the_clipboard_is_not_ours(self):
        for case in ("never copied", "taken by another program"):
            with self.subTest(case=case):
                self.start()
                if case == "taken by another program":
                    self.copy_row()
                    self.view.set_selection("clipboard", SENTINEL)
                self.assertEqual(self.exit_from_menu(), 0)
                self.assertEqual(self.manager.requests, [])


class WithoutManager(ExitCase):
    def test_the_copy_goes_with_the_program(self):
        self.start()
        self.copy_row()
        self.assertEqual(self.exit_from_menu(), 0)
        self.assertEqual(self.program.stderr(), "")
        self.assertIsNone(self.read_target("UTF8_STRING"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
