"""The program as a Wayland client of its own: sway headless with Xwayland disabled, so no
X display opens (DISPLAY unset, WAYLAND_DISPLAY set). The pointer goes through the
compositor, the clipboard is read by a Wayland program, the window's place comes from sway's
tree and its pixels from the compositor's screen copy."""

import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import line_height  # noqa: E402
from plovik_e2e.fakedev import FakeDevices  # noqa: E402
from plovik_e2e.listview import SENTINEL  # noqa: E402
from plovik_e2e.program import Program, wait_gone  # noqa: E402
from plovik_e2e.wayland import SwayModule, wait_until  # noqa: E402
from plovik_e2e.wayland_pointer import BTN_MIDDLE  # noqa: E402
from plovik_e2e.wayland_window import NativeWindow  # noqa: E402

NOTE = "plovik: on Wayland the window cannot stay above other windows\n"
RESTING_TITLE = "TTY ports :"
BOARD_ID = "usb-Example_Maker_Plovik_Test_Board_PLV42-if00-port0"
# Guards only: each wait ends as soon as what it waits for has happened.
EVENT_TIMEOUT = 15.0
FLASH_WAIT = 2.0
TOOLTIP_TIMEOUT = 20.0
# The line the row tooltip of a port without a stable link ends with.
TOOLTIP_LINE = "middle-click copies /dev/ttyUSB"
# Another Wayland window, to take the focus from the program's.
OTHER_WINDOW = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
w = Gtk.Window(title="other")
w.set_default_size(300, 200)
w.connect("destroy", Gtk.main_quit)
w.show_all()
Gtk.main()
"""

_sway = SwayModule(xwayland=False, tools=("grim",))
setUpModule = _sway.set_up
tearDownModule = _sway.tear_down


class NativeCase(unittest.TestCase):
    """The program over a fake tree in the module's sway session without Xwayland."""

    def add_ports(self, devices):
        devices.add_usb("ttyUSB0")

    def setUp(self):
        self.session = _sway.session
        self.assertIsNone(self.session.display)
        self.devices = FakeDevices()
        self.addCleanup(self.devices.close)
        self.add_ports(self.devices)
        self.h = line_height()
        # Away from where the window opens, so no tooltip shows before a test asks for one.
        self.session.pointer.move(0, 0)
        self.program, self.window = self.start()

    def start(self):
        """A start of the program, once its window shows its list."""
        program = Program(self.session, wrapper=self.devices.launcher()).start()
        self.addCleanup(program.stop)
        window = NativeWindow(self.session, program.window_pid())
        wait_until(lambda: self.session.view_of(window.pid), "sway shows the window")
        window.wait_ready()
        return program, window

    def plovik_views(self):
        return [node for node, _ in self.session.views() if node.get("app_id") == "plovik"]

    def point_at(self, x, y):
        left, top, _, _ = self.window.geometry()
        self.session.pointer.move(left + x, top + y)

    def row_y(self, row):
        return 3 + (row - 1) * self.h + self.h // 2

    def click_and_read(self, x, y, button=None):
        """Clicks at client (x, y); the clipboard text the click put there. The clipboard
        holds a sentinel first, so the copy is seen as it arrives."""
        self.session.wl_copy(SENTINEL)
        wait_until(lambda: self.session.wl_paste() == SENTINEL.encode(),
                   "the sentinel reaches the clipboard")
        self.point_at(x, y)
        if button is None:
            self.session.pointer.click()
        else:
            self.session.pointer.click(button)
        return wait_until(self.pasted_other_than_sentinel, "the click's copy arrives")

    def pasted_other_than_sentinel(self):
        text = self.session.wl_paste()
        return text if text is not None and text != SENTINEL.encode() else None


class NativeWayland(NativeCase):
    def add_ports(self, devices):
        devices.add_usb("ttyUSB0")
        devices.add_usb_adapter("ttyUSB1", "1-4", "0403", "6001", "Example Maker",
                                "Plovik Test Board", "PLV42", by_id=BOARD_ID)

    def test_clicks_copy_the_row_under_the_pointer(self):
        # Two ports show in rows 2 and 3: each click lands on the row the compositor's
        # pointer is on, so the surface-relative position makes the right row.
        cases = [
            (2, None, b"/dev/ttyUSB0\n"),
            (3, None, b"/dev/ttyUSB1\n"),
            (3, BTN_MIDDLE, f"/dev/serial/by-id/{BOARD_ID}\n".encode()),
        ]
        for row, button, copied in cases:
            with self.subTest(row=row, button=button):
                self.assertEqual(self.click_and_read(75, self.row_y(row), button), copied)
        # Nothing else than the one line, said once, however much the window was used.
        self.assertEqual(self.program.stderr(), NOTE)

    def test_the_first_click_after_a_start_copies(self):
        for start in range(5):
            with self.subTest(start=start):
                if start > 0:
                    self.program.stop()
                    self.session.pointer.move(0, 0)
                    self.program, self.window = self.start()
                self.assertEqual(self.click_and_read(75, self.row_y(2)), b"/dev/ttyUSB0\n")

    def test_a_port_plugged_in_shows_in_the_title_and_the_list(self):
        self.assertEqual(self.window.node()["name"], RESTING_TITLE)
        self.devices.add_usb("ttyUSB2")
        wait_until(lambda: self.window.node()["name"] == "☑  ttyUSB2", "the notice in the title")
        # Three ports now: the new one on the line between rows 3 and 4.
        self.assertEqual(self.click_and_read(75, 3 + 3 * self.h), b"/dev/ttyUSB2\n")


class Tooltips(NativeCase):
    def test_the_row_tooltip_shows_in_full_where_the_window_opens_and_in_the_corner(self):
        node = self.window.node()
        width = node["rect"]["width"]
        height = node["deco_rect"]["height"] + node["rect"]["height"]
        corner = (self.session.width - width, self.session.height - height)
        for place in ("as opened", corner):
            with self.subTest(place=place):
                if place != "as opened":
                    self.session.swaymsg(f"[pid={self.window.pid}] move position {corner[0]} "
                                         f"{corner[1]}")
                    wait_until(lambda: (self.window.node()["deco_rect"]["x"],
                                        self.window.node()["deco_rect"]["y"]) == corner,
                               "sway moves the window")
                # Away first, until no tooltip of the row shows, so the next one is asked
                # for afresh at the window's place now.
                self.session.pointer.move(0, 0)
                wait_until(lambda: TOOLTIP_LINE not in self.window.text_around(300),
                           "the earlier tooltip goes", TOOLTIP_TIMEOUT)
                self.point_at(75, 3 + 2 * self.h)  # the one port, between rows 2 and 3
                # Read in full: a tooltip cut by the output's edge loses its line's ends.
                wait_until(lambda: TOOLTIP_LINE in self.window.text_around(300),
                           "the row's tooltip is read in full", TOOLTIP_TIMEOUT)


class OneWindowPerDisplay(NativeCase):
    ALREADY = "plovik: already running on {}; its window is brought to the front\n"

    def second_start(self):
        program = Program(self.session, wrapper=self.devices.launcher()).start()
        self.addCleanup(program.stop)
        return program

    def test_a_second_start_says_so_and_exits(self):
        second = self.second_start()
        self.assertEqual(second.wait_exit(), 0)
        self.assertEqual(second.stderr(),
                         self.ALREADY.format(self.session.wayland_display))
        self.assertEqual(len(self.plovik_views()), 1, "one plovik window")
        self.assertEqual(self.program.stderr(), NOTE)

    def test_sway_is_asked_to_activate_the_running_window(self):
        # GTK asks the compositor with the serial of the last click in the window, so the
        # window has been clicked; sway then marks it as wanting attention (its default for
        # an activation request), leaving the focus where it is.
        # The one port, between rows 2 and 3.
        self.assertEqual(self.click_and_read(75, 3 + 2 * self.h), b"/dev/ttyUSB0\n")
        other = subprocess.Popen([sys.executable, "-c", OTHER_WINDOW],
                                 env=self.session.client_env(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(other.wait)
        self.addCleanup(other.kill)
        wait_until(lambda: any(n["name"] == "other" and n["focused"]
                               for n, _ in self.session.views()), "the other window has the focus")
        self.assertFalse(self.window.node()["urgent"])
        self.assertEqual(self.second_start().wait_exit(), 0)
        wait_until(lambda: self.window.node()["urgent"], "sway marks the window urgent")

    def test_the_next_start_after_a_kill_opens_its_window_at_once(self):
        pid = self.program.window_pid()
        os.kill(pid, signal.SIGKILL)
        wait_gone(pid)
        wait_until(lambda: not self.plovik_views(), "the killed one's window goes")
        program, window = self.start()
        self.assertNotEqual(window.pid, pid)
        self.assertEqual(len(self.plovik_views()), 1)
        self.assertEqual(program.stderr(), NOTE)


class Scrolling(NativeCase):
    """Ten ports; the view opens at the end, entries 6 to 9."""

    def add_ports(self, devices):
        for n in range(10):
            devices.add_usb(f"ttyUSB{n}")

    def first_shown(self):
        """The entry in row 1 once all input sent so far is drawn: a click's flash is drawn
        by the tick after the one that drew everything sent before the click, so once one
        is seen, a second click reads what the view shows."""
        self.point_at(75, self.row_y(1))
        deadline = time.monotonic() + EVENT_TIMEOUT
        while True:
            self.session.pointer.click()
            if self.window.flash_seen(FLASH_WAIT):
                break
            if time.monotonic() > deadline:
                raise AssertionError("no click's flash was seen")
        wait_until(lambda: not self.window.flash_seen(0.05), "the flash goes")
        copied = self.click_and_read(75, self.row_y(1))
        self.assertTrue(copied.startswith(b"/dev/ttyUSB") and copied.endswith(b"\n"), copied)
        return int(copied[len(b"/dev/ttyUSB"):-1])

    def test_a_burst_of_smooth_deltas_adds_up_to_whole_notches(self):
        self.assertEqual(self.first_shown(), 6)
        self.point_at(75, self.row_y(2))
        # A touchpad's gesture away from the user: small axis steps that add up to three
        # notches (GDK's delta is a tenth of the axis value, 1.0 a notch); tenths do not
        # add up exactly in binary.
        for _ in range(30):
            self.session.pointer.scroll(-1.0)
        self.session.pointer.scroll_stop()
        self.assertEqual(self.first_shown(), 3)
        # Short of a notch, and the gesture ends: nothing moves, and nothing is left over
        # for the next gesture.
        self.point_at(75, self.row_y(2))
        for value in (-4.0, -4.0):
            self.session.pointer.scroll(value)
        self.session.pointer.scroll_stop()
        for value in (2.5, 2.5, 2.5, 2.5):
            self.session.pointer.scroll(value)
        self.session.pointer.scroll_stop()
        self.assertEqual(self.first_shown(), 4)

    def test_a_wheel_notch_moves_one_entry(self):
        # A wheel that clicks: one discrete step each, with the axis value sway passes on
        # from the device (15 is libinput's for most mice, whose echo GDK makes 1.5).
        steps = [((-15.0, -1), 5), ((-10.0, -1), 4), ((15.0, 1), 5)]
        for (value, discrete), first in steps:
            with self.subTest(value=value):
                self.point_at(75, self.row_y(2))
                self.session.pointer.wheel(value, discrete)
                self.assertEqual(self.first_shown(), first)


if __name__ == "__main__":
    unittest.main(verbosity=2)
