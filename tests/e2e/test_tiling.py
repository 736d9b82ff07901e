"""The window under a tiling window manager (i3), which tiles every window to the whole
screen unless the window says, when it is first mapped, that its size is fixed."""

import glob
import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e import base  # noqa: E402
from plovik_e2e.base import line_height, tearDownModule  # noqa: E402,F401
from plovik_e2e.pixels import check_empty_list  # noqa: E402
from plovik_e2e.readme import config_line  # noqa: E402
from plovik_e2e.xsession import XSession  # noqa: E402


def setUpModule():
    base.start_session(window_manager="i3")


class I3Case(base.FakeTreeCase):
    def i3_msg(self, command, *options):
        """Runs an i3 command, as a key binding of the user's would; its answer."""
        sockets = glob.glob(os.path.join(self.session.env["XDG_RUNTIME_DIR"], "i3",
                                         "ipc-socket.*"))
        self.assertEqual(len(sockets), 1, sockets)
        result = self.session.run(["i3-msg", "-s", sockets[0], *options, command])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        if not options:
            self.assertIn('"success":true', result.stdout, result.stdout + result.stderr)
        return json.loads(result.stdout)

    def node(self):
        """i3's node for the program's window."""
        found = []

        def walk(node, floating):
            if node.get("window") == self.window.wid:
                found.append((node, floating))
            for child in node.get("nodes", []):
                walk(child, floating)
            for child in node.get("floating_nodes", []):
                walk(child, True)

        walk(self.i3_msg("", "-t", "get_tree"), False)
        self.assertEqual(len(found), 1)
        return found[0]

    def corner(self):
        rect = self.node()[0]["rect"]
        return rect["x"], rect["y"]

    def wait_corner(self, corner):
        deadline = time.monotonic() + 10
        while self.corner() != corner and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(self.corner(), corner)


class UnderI3(I3Case):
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


class ReadmeLine(I3Case):
    """i3 with the line the README gives for its configuration."""

    @classmethod
    def setUpClass(cls):
        cls.own = XSession(window_manager="i3",
                           config_lines=[config_line("~/.config/i3/config")]).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.own.__exit__(None, None, None)

    def setUp(self):
        super().setUp()
        self.session = self.own

    def test_places_the_window_top_right_on_every_workspace_and_leaves_it_there(self):
        self.devices.add_usb("ttyUSB0")
        self.start(settle=0)
        # The README's numbers are for this screen's width.
        self.assertEqual(self.session.width, 1024)
        node, floating = self.node()
        self.assertTrue(floating)
        self.assertTrue(node["sticky"])
        self.wait_corner((self.session.width - node["rect"]["width"], 0))
        # Moved elsewhere by the user, it stays there through a notice in its title.
        self.i3_msg(f"[id={self.window.wid}] move position 100 px 100 px")
        self.wait_corner((100, 100))
        self.devices.add_usb("ttyUSB1")
        self.window.wait_title(lambda t: t == "☑  ttyUSB1")
        self.window.wait_title(lambda t: t == "TTY ports :")
        self.assertEqual(self.corner(), (100, 100))
        self.assertEqual(self.close_window(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
