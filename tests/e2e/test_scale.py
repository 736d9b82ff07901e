"""The window on a scaled screen and with large desktop fonts, on the real program: with
GDK_SCALE=2 everything is drawn at twice the size in device pixels, sharp, and clicks land
where they do at scale 1; a font resolution (Xft.dpi, GDK_DPI_SCALE) grows GTK's own text,
the tooltips, and never the window or its rows, which are laid out in pixels."""

import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import (FakeTreeCase, line_height, setUpModule,  # noqa: E402,F401
                             tearDownModule)
from plovik_e2e.listview import ListReader  # noqa: E402
from plovik_e2e.pixels import AQUA, RED, is_dark  # noqa: E402
from plovik_e2e.tooltip import TooltipReader  # noqa: E402

PORTS = ["ttyS0", "ttyUSB0", "ttyUSB1", "ttyUSB2", "ttyUSB3"]
# Five ports: the view shows the last four under an up arrow.
SHOWN = PORTS[1:]
ROW = 2  # the row read closely: its text, its flash, its tooltip

# (environment, X resources) -> device pixels per logical pixel of the window and its rows,
# and how much wider GTK's own text makes the tooltip (None: not measured) than at scale 1.
CASES = [
    ({}, None, 1, (1.0, 1.0)),
    ({"GDK_SCALE": "2"}, None, 2, (1.95, 2.05)),
    # GTK scales its own fonts by the resolution; the tooltip's frame stays as it is.
    ({}, "Xft.dpi: 192", 1, (1.5, 2.2)),
    ({"GDK_DPI_SCALE": "2"}, None, 1, (1.5, 2.2)),
    ({"GDK_SCALE": "2"}, "Xft.dpi: 192", 2, None),
]


def words(text):
    """OCR text folded for comparison: lower case, O read as 0 undone, spaces squeezed."""
    return re.sub(r"\s+", " ", text.lower().replace("0", "o")).strip()


def dark_box(px, y0, y1):
    """(x, y, width, height) around the dark pixels of device rows y0..y1-1."""
    points = [(x, y) for y in range(y0, y1) for x, p in enumerate(px[y]) if is_dark(p)]
    if not points:
        return None
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return min(xs), min(ys), max(xs) + 1 - min(xs), max(ys) + 1 - min(ys)


def grey_share(px, y0, y1):
    """Of the pixels of rows y0..y1-1 that are not white, the share that is neither dark:
    the anti-aliased edges of the glyphs. Text drawn at a larger size has fewer edge pixels
    for its area; text drawn small and blown up has more."""
    inked = [p for row in px[y0:y1] for p in row if min(p) < 245]
    return sum(1 for p in inked if not is_dark(p)) / len(inked)


def uniform_block_share(px, y0, y1):
    """Of the aligned 2 x 2 blocks of rows y0..y1-1 that hold ink, the share whose four
    pixels are all alike: 1.0 for a picture drawn at scale 1 and doubled pixel by pixel."""
    inked = alike = 0
    for y in range(y0 - y0 % 2, y1 - 1, 2):
        for x in range(0, len(px[y]) - 1, 2):
            block = {px[y][x], px[y][x + 1], px[y + 1][x], px[y + 1][x + 1]}
            if any(min(p) < 245 for p in block):
                inked += 1
                alike += len(block) == 1
    return alike / inked


class Scaled(FakeTreeCase):
    def setUp(self):
        super().setUp()
        for name in PORTS:
            (self.devices.add_uart if name.startswith("ttyS") else self.devices.add_usb)(name)
        self.h = line_height()

    def set_resources(self, resources):
        """Loads `resources` into the X server, or with None drops every resource there."""
        if resources is None:
            subprocess.run(["xrdb", "-remove"], env=self.session.env, check=True, timeout=20)
            self.assertEqual(self.session.run(["xrdb", "-query"]).stdout, "")
            return
        subprocess.run(["xrdb", "-merge"], input=resources, text=True, env=self.session.env,
                       check=True, timeout=20)
        self.assertIn(resources.split(":")[0], self.session.run(["xrdb", "-query"]).stdout)

    def flash_box(self, scale):
        """Clicks the middle of row ROW and gives the box (x0, y0, x1, y1) of the flash it
        shows, in device pixels. Read from the first grab that shows the flash: it lasts
        one tick."""
        y = self.view.row_y(ROW)
        # Until the flashes of earlier clicks have come and gone.
        self.view.settle(y)
        self.window.click_now(75 * scale, y * scale)
        deadline = time.monotonic() + 10
        # Read back to back: each read is a round trip to the server, and the flash lasts
        # one tick.
        while self.window.count_colour(AQUA) == 0:
            self.assertLess(time.monotonic(), deadline, "no flash")
        px = self.window.pixels()
        points = [(x, y) for y, row in enumerate(px) for x, p in enumerate(row) if p == AQUA]
        self.assertTrue(points, "the flash went before it could be read")
        xs = [x for x, _ in points]
        ys = [y for _, y in points]
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1

    def measure(self, env, resources, scale):
        """Starts the program with `env` and `resources` and reads what the table compares;
        checks on the way what holds at every scale."""
        self.set_resources(resources)
        self.addCleanup(self.set_resources, None)
        self.start(env=env)
        h = self.h
        self.view = ListReader(self.session, self.window, h, scale)
        tips = TooltipReader(self.session, self.window, scale)
        self.addCleanup(tips.close)
        seen = {"size": self.window.geometry()[2:], "hints": self.window.size_hints()}

        px = self.window.pixels()
        width = len(px[0])
        # The rule: `scale` rows of red across the whole width, white under it.
        for y in range(scale):
            self.assertEqual(set(px[y]), {RED}, f"device row {y} of the red rule")
        self.assertNotIn(RED, set(px[scale]), "the rule is no thicker")
        self.assertEqual(width, 150 * scale)

        y0, y1 = (3 + (ROW - 1) * h) * scale, (3 + ROW * h) * scale
        seen["text"] = dark_box(px, y0, y1)
        seen["grey"] = grey_share(px, y0, y1)
        seen["alike"] = uniform_block_share(px, y0, y1)
        self.assertEqual(self.view.arrows(expected=(True, False)), (True, False))

        # Clicks are read in logical pixels and land on the same rows.
        self.assertEqual(self.view.visible_names(4), SHOWN)
        seen["flash"] = self.flash_box(scale)

        tips.pointer_away()
        popup = tips.rest_at(75, self.view.row_y(ROW))
        self.assertIsNotNone(popup, "a tooltip shows")
        _, geo = popup
        seen["tip"] = (geo.width, geo.height)
        seen["tip text"] = words(tips.read(popup))
        wx, wy, _, _ = self.window.geometry()
        px_, py_ = wx + 75 * scale, wy + self.view.row_y(ROW) * scale
        self.assertFalse(geo.x <= px_ < geo.x + geo.width and geo.y <= py_ < geo.y + geo.height,
                         f"the tooltip at {geo.x},{geo.y} covers the pointer at {px_},{py_}")
        screen = self.session.width, self.session.height
        self.assertTrue(0 <= geo.x and geo.x + geo.width <= screen[0] and 0 <= geo.y
                        and geo.y + geo.height <= screen[1], f"the tooltip on the screen: {geo}")

        self.assertEqual(self.close_window(), 0)
        self.assertEqual(self.program.stderr(), "")
        self.set_resources(None)
        return seen

    def check_size(self, seen, scale):
        size = (150 * scale, (4 * self.h + 5) * scale)
        self.assertEqual(seen["size"], size, "the client area in device pixels")
        self.assertEqual(seen["hints"], {"min": size, "max": size})

    def test_sizes_follow_the_scale_and_never_the_font_resolution(self):
        # The first case, scale 1 with no resources, is what the others are measured against.
        env, resources, scale, _ = CASES[0]
        reference = self.measure(env, resources, scale)
        self.check_size(reference, scale)
        self.assertIn(words("/dev/" + SHOWN[ROW - 1]), reference["tip text"])
        for env, resources, scale, tip_growth in CASES[1:]:
            with self.subTest(env=env, resources=resources):
                seen = self.measure(env, resources, scale)
                self.check_size(seen, scale)
                # A row's text, and its flash, are the scale-1 ones times the scale.
                rx, ry, rw, rh = reference["text"]
                x, y, w, th = seen["text"]
                where = f"text {seen['text']} against {reference['text']} at scale 1"
                self.assertLessEqual(abs(th - scale * rh), 2, where)
                self.assertLessEqual(abs(w - scale * rw), 3, where)
                self.assertLessEqual(abs(x - scale * rx), 3, where)
                self.assertEqual(seen["flash"], tuple(scale * v for v in reference["flash"]))
                if scale > 1:
                    # Drawn at the device's size, not drawn small and blown up: fewer soft
                    # edge pixels for the ink, and no doubled pixels.
                    self.assertLessEqual(seen["grey"], reference["grey"], "blurred text")
                    self.assertLess(seen["alike"], 0.5, "text made of doubled pixels")
                # The tooltip says the same, legibly, at the size GTK's fonts give it.
                self.assertEqual(seen["tip text"], reference["tip text"])
                if tip_growth is not None:
                    lo, hi = tip_growth
                    grown = seen["tip"][0] / reference["tip"][0]
                    self.assertTrue(lo <= grown <= hi,
                                    f"tooltip {seen['tip']} against {reference['tip']}")
                    if scale > 1:
                        taller = seen["tip"][1] / reference["tip"][1]
                        self.assertTrue(lo <= taller <= hi,
                                        f"tooltip {seen['tip']} against {reference['tip']}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
