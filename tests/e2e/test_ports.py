"""Port discovery, scrolling and the menu, on the real program with ten fake ports among
consoles and other TTY entries in a private mount namespace."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import (FakeTreeCase, line_height, setUpModule,  # noqa: E402,F401
                             tearDownModule)
from plovik_e2e.pixels import count_in_rows, is_dark  # noqa: E402

# In natural order: ttyS first, trailing numbers by value, other stems in byte order.
SORTED = ["ttyS0", "ttyS1", "ttyS2", "ttyS10", "ttyACM0", "ttyAMA0",
          "ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB10"]



class TenPorts(FakeTreeCase):
    def setUp(self):
        super().setUp()
        d = self.devices
        for name in ("ttyUSB10", "ttyS10", "ttyUSB1", "ttyS2", "ttyS0"):
            (d.add_uart if name.startswith("ttyS") else d.add_usb)(name)
        for name in ("ttyUSB2", "ttyAMA0", "ttyS1", "ttyACM0", "ttyUSB0"):
            (d.add_uart if name.startswith("ttyS") else d.add_usb)(name)
        d.add_console("tty0")
        d.add_console("tty1")
        d.add_console("console")
        d.add_dead_uart("ttyS3")      # a UART slot without hardware
        d.add_class_only("ttyS4")     # no node at all
        d.add_usb("ptyp0")
        os.unlink(os.path.join(d.dev, "ptyp0"))  # class entry left, node gone
        os.mkdir(os.path.join(d.tty_class, ".hidden"))
        os.symlink("/nonexistent", os.path.join(d.tty_class, "dangling"))

        self.start()

    def settle(self):
        """Waits until the input sent so far is drawn (row 2 always shows a port here)."""
        self.view.settle(self.view.row_y(2))

    def assertView(self, first, up, down):
        self.assertEqual(self.view.visible_names(4), SORTED[first:first + 4])
        self.assertEqual(self.view.arrows(expected=(up, down)), (up, down))

    def test_sorted_list_scrolled_to_the_end(self):
        self.assertView(6, up=True, down=False)

    def test_keys_move_the_view(self):
        steps = [
            (["Home"], 0, False, True),
            (["Next"], 4, True, True),
            (["Down"], 5, True, True),
            (["Down", "Down"], 6, True, False),
            (["Down"], 6, True, False),       # already at the end: the view stays
            (["Up"], 5, True, True),
            (["End"], 6, True, False),
            (["Prior"], 2, True, True),
            (["Prior"], 0, False, True),      # -2 is brought back to the top
            (["Left", "Right", "a"], 0, False, True),  # keys that do nothing
        ]
        for keys, first, up, down in steps:
            with self.subTest(keys=keys):
                self.window.key(*keys)
                self.settle()
                self.assertView(first, up, down)

    def test_each_wheel_notch_moves_the_view_one_entry(self):
        # xdotool's clicks of buttons 4 to 7 are what a wheel that clicks sends: on Xvfb,
        # whose XTest pointer has no scroll axis, one discrete event a notch and no smooth
        # delta (test_wheel_xwayland has a pointer that sends both). The buttons of a step
        # go in one burst, all sent before any is drawn.
        steps = [
            ([5], 1, True, True),              # one notch towards the user: one entry on
            ([5, 5, 5], 4, True, True),        # three in a burst: three entries
            ([4], 3, True, True),              # away from the user: one entry back
            ([4, 5], 3, True, True),           # one each way
            ([6, 7, 6, 7, 6], 3, True, True),  # sideways: nothing
            ([5] * 6, 6, True, False),         # the view stops at the end
            ([4] * 10, 0, False, True),        # and at the top
        ]
        self.window.key("Home")
        self.settle()
        self.assertView(0, up=False, down=True)
        for buttons, first, up, down in steps:
            with self.subTest(buttons=buttons):
                self.window.wheel(75, self.view.row_y(2), buttons)
                self.settle()
                self.assertView(first, up, down)

    def menu(self, entry):
        """Chooses entry `entry` of the context menu; returns once the program has handled
        the choice. (The menu is up once the program has handled the right click.)"""
        self.window.click(75, self.view.row_y(2), button=3)
        self.window.round_trip()
        self.session.run(["xdotool", "key", *(["Down"] * entry), "Return"], check=True)
        self.window.round_trip()

    def wait_empty_view(self, timeout=5.0):
        """The pixels of the window once they show the empty list ("no serial" in row 2,
        "ports found" in row 3, row 1 blank); `timeout` only guards the wait."""
        h = self.view.h
        deadline = time.monotonic() + timeout
        while True:
            px = self.window.pixels()
            if ((count_in_rows(px, 3 + h, 3 + 2 * h, is_dark) > 50
                 and count_in_rows(px, 3, 3 + h, is_dark) == 0) or time.monotonic() > deadline):
                return px
            time.sleep(0.01)

    def test_clear_list_then_scan_ports(self):
        self.window.key("Home")
        self.settle()
        self.menu(1)  # clear list
        px = self.wait_empty_view()
        h = self.view.h
        self.assertGreater(count_in_rows(px, 3 + h, 3 + 2 * h, is_dark), 50, "no serial")
        self.assertGreater(count_in_rows(px, 3 + 2 * h, 3 + 3 * h, is_dark), 50, "ports found")
        self.assertEqual(count_in_rows(px, 3, 3 + h, is_dark), 0)
        self.assertEqual(self.view.arrows(expected=(False, False)), (False, False))
        self.assertEqual(self.view.visible_names(4), [None] * 4, "nothing to copy")
        self.menu(2)  # scan ports: the whole list again, showing its end
        self.settle()
        self.assertView(6, up=True, down=False)


if __name__ == "__main__":
    unittest.main(verbosity=2)
