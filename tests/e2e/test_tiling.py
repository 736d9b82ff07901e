"""The window under a tiling window manager (i3), which tiles every window to the whole
screen unless the window says, when it is first mapped, that its size is fixed."""

import glob
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e import base  # noqa: E402
from plovik_e2e.base import line_height, tearDownModule  # noqa: E402,F401
from plovik_e2e.pixels import check_empty_list  # noqa: E402


def setUpModule():
    base.start_session(window_manager="i3")


class UnderI3(base.FakeTreeCase):
    def i3_msg(self, command):
        """Runs an i3 command, as a key binding of the user's would."""
        sockets = glob.glob(os.path.join(self.session.env["XDG_RUNTIME_DIR"], "i3",
                                         "ipc-socket.*"))
        self.assertEqual(len(sockets), 1, sockets)
        result = self.session.run(["i3-msg", "-s", sockets[0], command])
        self.assertIn('"success":true', result.stdout, result.stdout + result.stderr)

    def test_floats_at_its_fixed_size(self):
        self.start(settle=0)
        window = self.window
        h = line_height()
        size = (150, 4 * h + 5)
        self.assertEqual(window.geometry()[2:], size, "floating, not tiled to the screen")
        hints = window.size_hints()
        self.assertEqual((hints["min"], hints["max"]), (size, size))
        time.sleep(0.3)  # the first tick has drawn the list
        check_empty_list(self, window.pixels(), h)
        # Opened in the middle of the screen, as under a stacking window manager.
        x, y, w, hh = window.geometry()
        self.assertLess(abs((x + w / 2) - self.session.width / 2), 20)
        self.assertLess(abs((y + hh / 2) - self.session.height / 2), 30)

    def test_size_stays_locked(self):
        self.start(settle=0)
        size = (150, 4 * line_height() + 5)
        self.i3_msg(f"[id={self.window.wid}] resize set 400 300")
        time.sleep(0.3)
        self.assertEqual(self.window.geometry()[2:], size)
        self.assertEqual(self.close_window(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
