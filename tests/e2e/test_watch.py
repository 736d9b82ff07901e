"""Live device watching on the real program: a fake /dev changed from outside the
program's private mount namespace arrives as real inotify events on "/dev" inside."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import (FakeTreeCase, line_height, setUpModule,  # noqa: E402,F401
                             tearDownModule)
from plovik_e2e.listview import TICK  # noqa: E402

RESTING = "TTY ports :"



class Hotplug(FakeTreeCase):
    def setUp(self):
        super().setUp()
        self.devices.add_uart("ttyS0")

    def test_plug_unplug_notices_and_list(self):
        self.start()
        self.assertEqual(self.view.visible_names(1), ["ttyS0"])
        self.devices.add_usb("ttyUSB0")
        self.window.wait_title(lambda t: t == "\u2611  ttyUSB0", timeout=2)
        time.sleep(2 * TICK)
        self.assertEqual(self.view.visible_names(2), ["ttyS0", "ttyUSB0"])

        self.devices.remove("ttyUSB0")
        seen = time.monotonic()
        self.window.wait_title(lambda t: t == "\u2612  ttyUSB0", timeout=2)
        time.sleep(2 * TICK)
        self.assertEqual(self.view.visible_names(1), ["ttyS0"])

        self.window.wait_title(lambda t: t == RESTING, timeout=5)
        shown = time.monotonic() - seen
        self.assertGreater(shown, 1.9, "the notice stays up for two seconds")
        self.assertLess(shown, 4.0, "and then goes")

    def test_events_that_are_not_ports_leave_no_notice(self):
        self.start()
        # A node that is not a serial port, and a directory: neither is listed or announced.
        with open(os.path.join(self.devices.dev, "sda1"), "w"):
            pass
        os.mkdir(os.path.join(self.devices.dev, "input"))
        # A port that is created and removed at once is gone before it becomes due.
        self.devices.add_usb("ttyUSB5")
        self.devices.remove("ttyUSB5")
        time.sleep(6 * TICK)
        self.assertEqual(self.window.title(), RESTING)
        self.assertEqual(self.view.visible_names(1), ["ttyS0"])

    def test_burst_leaves_exactly_what_is_present(self):
        self.start()
        names = [f"ttyUSB{i}" for i in range(50)]
        for name in names:
            self.devices._class_entry(name)
        for name in names:  # 50 creations ...
            self.devices._pty_node(name)
        for name in names[::2]:  # ... and 25 deletions, all within a few milliseconds
            os.unlink(os.path.join(self.devices.dev, name))
        present = {"ttyS0", *names[1::2]}
        time.sleep(10 * TICK)
        listed = self.view.all_names(len(present))
        self.assertEqual(sorted(listed), sorted(present))
        self.assertEqual(len(listed), len(present))
        # The list is exactly that long: at its last start the down arrow goes, one
        # entry earlier it shows.
        self.window.key("Home", *["Down"] * (len(present) - 4))
        time.sleep(3 * TICK)
        self.assertEqual(self.view.arrows(), (True, False))
        self.window.key("Up")
        time.sleep(3 * TICK)
        self.assertEqual(self.view.arrows(), (True, True))


if __name__ == "__main__":
    unittest.main(verbosity=2)
