"""Click-to-copy and the row flash on the real program, with the ports known from a fake
TTY tree in a private mount namespace."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import (FakeTreeCase, line_height, setUpModule,  # noqa: E402,F401
                             tearDownModule)
from plovik_e2e.fakedev import FakeDevices  # noqa: E402
from plovik_e2e.listview import SENTINEL  # noqa: E402
from plovik_e2e.pixels import AQUA, is_dark  # noqa: E402

NAMES = ["ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB3", "ttyUSB4", "ttyUSB5"]


TEXT_TARGETS = {"UTF8_STRING", "STRING", "TEXT", "text/plain", "text/plain;charset=utf-8"}
# Targets that carry only Latin-1 (STRING) or US-ASCII (text/plain without a charset).
ASCII_ONLY_TARGETS = {"STRING", "text/plain"}


class Clicks(FakeTreeCase):
    def start_with(self, count):
        """A fresh fake tree with the first `count` names, and the program over it."""
        self.devices.close()
        self.devices = FakeDevices()
        for name in NAMES[:count]:
            self.devices.add_usb(name)
        self.start()

    def places(self, count):
        """Where each shown entry is drawn: (y, index of the entry)."""
        v = self.view
        if count == 1:
            return [(v.half_row_y(2), 0)]
        if count == 2:
            return [(v.row_y(2), 0), (v.row_y(3), 1)]
        if count == 3:
            return [(v.half_row_y(k), k - 1) for k in (1, 2, 3)]
        return [(v.row_y(r), count - 4 + r - 1) for r in range(1, 5)]

    def test_each_row_copies_its_path_and_leaves_primary_alone(self):
        for count in (1, 2, 3, 5):
            with self.subTest(count=count):
                self.start_with(count)
                self.view.set_selection("primary", "primary-sentinel")
                for y, index in self.places(count):
                    for x in (0, 75, 149):
                        text = self.view.click_and_read(x, y)
                        self.assertEqual(text, f"/dev/{NAMES[index]}\n", (x, y))
                self.assertEqual(self.view.read_selection("primary"), "primary-sentinel")

    def flash_frames(self, x, y, seconds=0.7):
        """Clicks and then takes screenshots as fast as they come, for `seconds`: the flash
        shows at the tick after the click and goes at the tick after that."""
        self.window.click(x, y)
        shots = []
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            shots.append((time.monotonic() - start, self.window.pixels()))
        return shots

    def aqua_rows(self, px):
        return [y for y, row in enumerate(px) if sum(1 for p in row if p == AQUA) > 100]

    def test_flash_shows_for_one_tick_under_the_text(self):
        self.start_with(5)
        shots = self.flash_frames(75, self.view.row_y(3))
        band = (3 + 2 * self.h, 3 + 3 * self.h)
        lit = [i for i, (_, px) in enumerate(shots) if self.aqua_rows(px)]
        self.assertTrue(lit, "the row flashes")
        first = lit[0]
        rows = self.aqua_rows(shots[first][1])
        self.assertEqual((rows[0], rows[-1] + 1), band, "exactly the clicked row's band")
        px = shots[first][1]
        text_over_aqua = sum(1 for y in range(*band) for p in px[y] if is_dark(p))
        self.assertGreater(text_over_aqua, 30, "the black row text is drawn over the box")
        # Gone again a tick later, and it stays gone.
        after = [i for i in range(first, len(shots)) if not self.aqua_rows(shots[i][1])]
        self.assertTrue(after, "the flash goes")
        self.assertFalse(any(self.aqua_rows(px) for _, px in shots[after[0]:]))
        lit_for = shots[after[0]][0] - shots[first][0]
        self.assertLess(lit_for, 0.5, "about one tick, not more")
        self.window.screenshot(os.path.join(os.environ.get("PLOVIK_ARTIFACTS", "/tmp"),
                                            "plovik-five.png"))

    def test_clicks_that_copy_nothing_flash_nothing(self):
        for count, spots in ((0, [(75, 41), (75, 22)]),
                             (3, [(75, 5), (75, 72)]),
                             (4, [(75, 0), (75, 1), (75, 2), (75, "bottom")])):
            with self.subTest(count=count):
                self.start_with(count)
                for x, y in spots:
                    if y == "bottom":
                        y = 4 * self.h + 4
                    self.view.set_selection("clipboard", SENTINEL)
                    shots = self.flash_frames(x, y, seconds=0.4)
                    self.assertFalse(any(self.aqua_rows(px) for _, px in shots), (x, y))
                    self.assertEqual(self.view.read_selection(), SENTINEL, (x, y))

    def read_target(self, target):
        """The clipboard's bytes for `target`, or None when it is not served."""
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                                env=self.session.env, capture_output=True, timeout=10)
        return result.stdout if result.returncode == 0 else None

    def test_every_target_offered_serves_the_exact_path(self):
        # A name that is not UTF-8 (here the Latin-1 byte for "ü") sorts after ttyUSB0.
        odd = os.fsdecode(b"tty\xfc0")
        self.devices.add_usb("ttyUSB0")
        self.devices.add_usb(odd)
        self.start()
        for y, name, absent in ((self.view.row_y(2), b"ttyUSB0", set()),
                                (self.view.row_y(3), b"tty\xfc0", ASCII_ONLY_TARGETS)):
            with self.subTest(name=name):
                self.view.set_selection("clipboard", SENTINEL)
                self.window.click(75, y)
                self.window.round_trip()
                offered = set(self.read_target("TARGETS").decode().split())
                self.assertEqual(offered & TEXT_TARGETS, TEXT_TARGETS - absent)
                for target in sorted(TEXT_TARGETS - absent):
                    self.assertEqual(self.read_target(target), b"/dev/" + name + b"\n", target)
        self.assertEqual(self.program.stderr(), "", "nothing is logged")

    def test_arrow_labels_copy_their_rows_port(self):
        self.start_with(6)
        self.window.key("Home")
        self.window.key("Down")
        self.view.settle(self.view.row_y(2))  # entries 1..4 of 6: both arrows are showing
        up_arrow = (146, self.view.row_y(1))
        down_arrow = (146, self.view.row_y(4))
        self.assertEqual(self.view.click_and_read(*up_arrow), "/dev/ttyUSB1\n")
        self.assertEqual(self.view.click_and_read(*down_arrow), "/dev/ttyUSB4\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
