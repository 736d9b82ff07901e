"""The wheel of an X server whose pointer has a high-resolution scroll axis, as Xorg's
libinput wheels have: Xwayland in a headless sway, each notch turned through the
compositor's seat. Such a server sends a notch twice, as a smooth delta and as a click of
button 4 or 5 marked emulated from it, and GTK passes both on; the view still moves one
entry per notch. (Xvfb's XTest pointer has no such axis: there a notch is one click.)"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import line_height  # noqa: E402
from plovik_e2e.fakedev import FakeDevices  # noqa: E402
from plovik_e2e.listview import ListReader  # noqa: E402
from plovik_e2e.program import Program  # noqa: E402
from plovik_e2e.wayland import SwayModule  # noqa: E402

# Enough for every step below to stay clear of both ends, where a notch too many is lost.
PORTS = [f"ttyUSB{n}" for n in range(12)]
# sway's names for a notch of the wheel towards and away from the user.
TOWARDS, AWAY = "button5", "button4"

_sway = SwayModule()
setUpModule = _sway.set_up
tearDownModule = _sway.tear_down


class XwaylandWheel(unittest.TestCase):
    def setUp(self):
        self.session = _sway.session
        self.devices = FakeDevices()
        self.addCleanup(self.devices.close)
        for name in PORTS:
            self.devices.add_usb(name)
        self.session.pointer.move(0, 0)
        self.program = Program(self.session, wrapper=self.devices.launcher()).start()
        self.addCleanup(self.program.stop)
        self.window = self.program.wait_window()
        self.window.wait_ready()
        self.view = ListReader(self.session, self.window, line_height())

    def notches(self, buttons):
        """Turns the wheel through the seat, a notch for each of `buttons`, with the
        pointer on row 2 of the window."""
        x, y, _, _ = self.window.geometry()
        self.session.pointer.move(x + 75, y + self.view.row_y(2))
        for button in buttons:
            # sway turns the wheel once for a press of a wheel button.
            self.session.swaymsg("seat", "-", "cursor", "press", button)

    def test_each_notch_moves_the_view_one_entry(self):
        # The first notch after the pointer came in (the reads below move the X server's
        # own pointer in between) comes without a delta, the later ones of a burst with.
        steps = [
            ([TOWARDS], 1),
            ([TOWARDS] * 2, 3),
            ([TOWARDS] * 3, 6),
            ([AWAY], 5),
            ([AWAY, TOWARDS], 5),
            ([AWAY] * 4, 1),
        ]
        self.window.key("Home")
        self.view.settle(self.view.row_y(2))
        self.assertEqual(self.view.visible_names(4), PORTS[:4])
        for buttons, first in steps:
            with self.subTest(buttons=buttons):
                self.notches(buttons)
                self.view.settle(self.view.row_y(2))
                self.assertEqual(self.view.visible_names(4), PORTS[first:first + 4])
        self.assertEqual(self.program.stderr(), "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
