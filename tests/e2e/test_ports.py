"""Port discovery, scrolling and the menu, on the real program with ten fake ports among
consoles and other TTY entries in a private mount namespace."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import (FakeTreeCase, line_height, setUpModule,  # noqa: E402,F401
                             tearDownModule)
from plovik_e2e.listview import TICK  # noqa: E402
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

    def assertView(self, first, up, down):
        self.assertEqual(self.view.visible_names(4), SORTED[first:first + 4])
        self.assertEqual(self.view.arrows(), (up, down))

    def test_sorted_list_scrolled_to_the_end(self):
        self.assertView(6, up=True, down=False)

    def test_keys_and_wheel_move_the_view(self):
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
                time.sleep(3 * TICK)
                self.assertView(first, up, down)
        # The wheel: one entry per notch, away from the user scrolls back.
        self.window.click(75, self.view.row_y(2), button=5)
        self.window.click(75, self.view.row_y(2), button=5)
        time.sleep(3 * TICK)
        self.assertView(2, up=True, down=True)
        self.window.click(75, self.view.row_y(2), button=4)
        time.sleep(3 * TICK)
        self.assertView(1, up=True, down=True)

    def menu(self, entry):
        self.window.click(75, self.view.row_y(2), button=3)
        time.sleep(0.3)
        self.session.run(["xdotool", "key", *(["Down"] * entry), "Return"], check=True)
        time.sleep(4 * TICK)

    def test_clear_list_then_scan_ports(self):
        self.window.key("Home")
        time.sleep(3 * TICK)
        self.menu(1)  # clear list
        px = self.window.pixels()
        h = self.view.h
        self.assertGreater(count_in_rows(px, 3 + h, 3 + 2 * h, is_dark), 50, "no serial")
        self.assertGreater(count_in_rows(px, 3 + 2 * h, 3 + 3 * h, is_dark), 50, "ports found")
        self.assertEqual(count_in_rows(px, 3, 3 + h, is_dark), 0)
        self.assertEqual(self.view.arrows(), (False, False))
        self.assertEqual(self.view.visible_names(4), [None] * 4, "nothing to copy")
        self.menu(2)  # scan ports: the whole list again, showing its end
        self.assertView(6, up=True, down=False)


if __name__ == "__main__":
    unittest.main(verbosity=2)
