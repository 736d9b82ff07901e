"""The program in a Wayland session: sway, headless, running it through Xwayland, with the
pointer driven through the compositor and the clipboard read by a Wayland program."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import line_height  # noqa: E402
from plovik_e2e.fakedev import FakeDevices  # noqa: E402
from plovik_e2e.listview import SENTINEL  # noqa: E402
from plovik_e2e.program import Program  # noqa: E402
from plovik_e2e.readme import config_line  # noqa: E402
from plovik_e2e.tooltip import TooltipReader  # noqa: E402
from plovik_e2e.wayland import SwayModule, SwaySession, wait_until  # noqa: E402

from Xlib import display as xdisplay  # noqa: E402

RESTING_TITLE = "TTY ports :"
# Guards only: each wait ends as soon as what it waits for has happened.
EVENT_TIMEOUT = 15.0
TOOLTIP_TIMEOUT = 10.0
# Fresh starts of the program, each with its first click.
FRESH_STARTS = 20

_sway = SwayModule()
setUpModule = _sway.set_up
tearDownModule = _sway.tear_down



class SwayCase(unittest.TestCase):
    """The program over a fake tree with one port, in the module's sway session."""

    def sway(self):
        return _sway.session

    def setUp(self):
        self.session = self.sway()
        self.devices = FakeDevices()
        self.addCleanup(self.devices.close)
        self.devices.add_usb("ttyUSB0")
        self.h = line_height()
        self.start_program()

    def start_program(self):
        # Away from where the window opens, so no tooltip shows before a test asks for one.
        self.session.pointer.move(0, 0)
        self.program = Program(self.session, wrapper=self.devices.launcher()).start()
        self.addCleanup(self.program.stop)
        self.window = self.program.wait_window()
        self.window.wait_ready()
        self.pid = self.program.window_pid()

    def view(self):
        """sway's node for the window, and whether it floats."""
        found = self.session.view_of(self.pid)
        self.assertIsNotNone(found, "sway manages the window")
        return found

    def frame_corner(self):
        """Where sway has put the top left corner of the window's frame."""
        deco = self.view()[0]["deco_rect"]
        return deco["x"], deco["y"]

    def point_at(self, x, y):
        """The compositor's pointer to client (x, y) of the window."""
        left, top, _, _ = self.window.geometry()
        self.session.pointer.move(left + x, top + y)

    def point_for_a_click(self, x, y):
        """The compositor's pointer to client (x, y), arriving there by a motion inside the
        window, and returns once X clients see it there. When the pointer last left an X
        window by a motion, sway sent Xwayland that motion as a relative one just before
        the leave; Xwayland (22.1) keeps it pending, since the frame after the leave finds
        no window to move in, and applies it at the next button press, which then lands
        where the pointer was before it moved (the output's corner, here). A motion inside
        the window carries the pointer's place and flushes the stale one."""
        left, top, _, _ = self.window.geometry()
        self.session.pointer.move(left + x + 1, top + y)
        self.session.pointer.move(left + x, top + y)
        wait_until(lambda: self.x_pointer_near(x, y), "X clients see the pointer there")

    def x_pointer_near(self, x, y):
        """Where X clients see the pointer in the window, when within a pixel of (x, y)."""
        dpy = xdisplay.Display(self.session.display)
        try:
            reply = dpy.create_resource_object("window", self.window.wid).query_pointer()
        finally:
            dpy.close()
        seen = (reply.win_x, reply.win_y)
        return seen if abs(seen[0] - x) <= 1 and abs(seen[1] - y) <= 1 else None


class UnderSway(SwayCase):
    def test_floats_at_its_own_size(self):
        node, floating = self.view()
        size = (150, 4 * self.h + 5)
        self.assertTrue(floating, "floating, not tiled")
        rect = node["window_rect"]
        self.assertEqual((rect["width"], rect["height"]), size)
        self.assertEqual(self.window.geometry()[2:], size)

    def test_click_puts_the_path_on_the_wayland_clipboard(self):
        self.session.wl_copy("primary-" + SENTINEL, primary=True)
        # The first click after each of many fresh starts: each one copies.
        for start in range(FRESH_STARTS):
            with self.subTest(start=start):
                if start > 0:
                    self.program.stop()
                    self.start_program()
                self.assertEqual(self.first_click_copy(), b"/dev/ttyUSB0\n")
        self.assertEqual(self.session.wl_paste(primary=True),
                         ("primary-" + SENTINEL).encode(), "the primary selection is untouched")

    def first_click_copy(self):
        """Clicks the one port once (between rows 2 and 3) over a sentinel on the clipboard;
        what a Wayland program pastes then."""
        self.session.wl_copy(SENTINEL)
        wait_until(lambda: self.session.wl_paste() == SENTINEL.encode(),
                   "the sentinel reaches the clipboard")
        # And the X side: until Xwayland has made the compositor's proxy the clipboard's
        # owner, a click may come first, and the X server then drops the program's claim as
        # older than the proxy's.
        wait_until(lambda: self.x_clipboard() == SENTINEL, "the sentinel reaches X clients")
        self.point_for_a_click(75, 3 + 2 * self.h)
        self.session.pointer.click()
        try:
            return wait_until(lambda: self.pasted_other_than(SENTINEL.encode()),
                              "the click's copy reaches a Wayland program")
        except AssertionError as e:
            raise AssertionError(f"{e}; X clients see {self.x_clipboard()!r}") from None

    def x_clipboard(self):
        """What an X client of the session pastes, or None when nothing is offered."""
        result = self.session.run(["xclip", "-o", "-selection", "clipboard"], timeout=10)
        return result.stdout if result.returncode == 0 else None

    def pasted_other_than(self, old):
        """What a Wayland program pastes, once it is something else than `old`."""
        text = self.session.wl_paste()
        return text if text is not None and text != old else None

    def tooltip_at(self, x, y):
        """Rests the compositor's pointer on client (x, y), away first; the tooltip window's
        geometry on the output, or None when none shows."""
        reader = TooltipReader(self.session, self.window)
        self.addCleanup(reader.close)
        self.session.pointer.move(0, 0)
        # Out of the window, any tooltip goes; wait for that, then out GTK's browse mode.
        wait_until(lambda: not reader.popups(on_screen=False), "no tooltip shows", TOOLTIP_TIMEOUT)
        time.sleep(0.6)
        self.point_at(x, y)
        deadline = time.monotonic() + TOOLTIP_TIMEOUT
        while time.monotonic() < deadline:
            shown = reader.popups(on_screen=False)
            if shown:
                time.sleep(0.2)  # let it finish growing to its text
                shown = reader.popups(on_screen=False)
                return shown[0][1] if shown else None
            time.sleep(0.05)
        return None

    def test_row_tooltip_lies_inside_the_output(self):
        out = self.session.output_rect()
        node, _ = self.view()
        # Where it opens, then pushed into the output's bottom right corner, where a
        # tooltip below and to the right of the pointer would not fit. sway places the
        # frame: its title bar (deco_rect) on top of the window with its borders (rect).
        width = node["rect"]["width"]
        height = node["deco_rect"]["height"] + node["rect"]["height"]
        for place in ("as opened", (out["width"] - width, out["height"] - height)):
            with self.subTest(place=place):
                if place != "as opened":
                    self.session.swaymsg(f"[pid={self.pid}] move position {place[0]} {place[1]}")
                    wait_until(lambda: self.frame_corner() == place, "sway moves the window")
                geo = self.tooltip_at(75, 3 + 2 * self.h)
                self.assertIsNotNone(geo, "the row's tooltip shows")
                self.assertGreaterEqual(geo.x, out["x"])
                self.assertGreaterEqual(geo.y, out["y"])
                self.assertLessEqual(geo.x + geo.width, out["x"] + out["width"])
                self.assertLessEqual(geo.y + geo.height, out["y"] + out["height"])

    def test_arrival_notice_shows_in_the_title_sway_shows(self):
        self.assertEqual(self.view()[0]["name"], RESTING_TITLE)
        self.devices.add_usb("ttyUSB1")
        wait_until(lambda: self.view()[0]["name"] == "☑  ttyUSB1", "the notice in sway's title")
        # About two seconds later the resting title is back.
        wait_until(lambda: self.view()[0]["name"] == RESTING_TITLE, "the resting title again",
                   timeout=EVENT_TIMEOUT + 2.0)


class ReadmeLine(SwayCase):
    """sway with the line the README gives for its configuration."""

    @classmethod
    def setUpClass(cls):
        cls.own = SwaySession(config_lines=[config_line("~/.config/sway/config")]).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.own.__exit__(None, None, None)

    def sway(self):
        return self.own

    def test_places_the_window_top_right_on_every_workspace_and_leaves_it_there(self):
        out = self.session.output_rect()
        node, floating = self.view()
        self.assertTrue(floating)
        self.assertTrue(node["sticky"])
        corner = (out["width"] - node["rect"]["width"], 0)
        wait_until(lambda: self.frame_corner() == corner, "the window in the top right corner")
        left, top, width, _ = self.window.geometry()
        self.assertEqual(left + width + node["current_border_width"], out["width"])
        # Moved elsewhere by the user, it stays there through a notice in its title.
        self.session.swaymsg(f"[pid={self.pid}] move position 100 100")
        wait_until(lambda: self.frame_corner() == (100, 100), "sway moves the window")
        self.devices.add_usb("ttyUSB1")
        wait_until(lambda: self.view()[0]["name"] == "☑  ttyUSB1", "the notice in sway's title")
        wait_until(lambda: self.view()[0]["name"] == RESTING_TITLE, "the resting title again",
                   timeout=EVENT_TIMEOUT + 2.0)
        self.assertEqual(self.frame_corner(), (100, 100))


if __name__ == "__main__":
    unittest.main(verbosity=2)
