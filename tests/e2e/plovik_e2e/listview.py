"""Reading the list view the way a user can: click a row, read the clipboard."""

import subprocess
import time

from .pixels import AQUA, is_blue

SENTINEL = "plovik-test-sentinel"
TICK = 0.1


class ListReader:
    """Reads the list of `window`, whose rows are `h` logical pixels high. The window draws
    `scale` device pixels for each logical pixel (GDK_SCALE): places are given to the
    reader in logical client pixels, as the program lays them out, and it clicks and reads
    the pixels they cover on the screen."""

    def __init__(self, session, window, h, scale=1):
        self.session = session
        self.window = window
        self.h = h
        self.scale = scale

    def row_y(self, row):
        """Middle of row 1..4 in client coordinates."""
        return 3 + (row - 1) * self.h + self.h // 2

    def half_row_y(self, k):
        """Middle of the line between rows k and k + 1."""
        return 3 + k * self.h

    def set_selection(self, selection, text):
        # xclip keeps serving the text in the background until another client takes it. It
        # returns before that background copy owns the selection, so wait until it does: one
        # that takes it later, on a loaded machine, would take it from a click made meanwhile.
        subprocess.run(["xclip", "-i", "-selection", selection], input=text.encode(),
                       env=self.session.env, check=True, timeout=10)
        deadline = time.monotonic() + 5
        while self.read_selection(selection) != text and time.monotonic() < deadline:
            time.sleep(0.01)

    def read_selection(self, selection="clipboard"):
        result = self.session.run(["xclip", "-o", "-selection", selection], timeout=10)
        return result.stdout if result.returncode == 0 else None

    def click_and_read(self, x, y):
        """Clicks at logical client (x, y); returns the clipboard text the click put there, or
        None when the click copied nothing. The clipboard is read once the program has
        handled the click (see Window.round_trip): a click that copies has taken the
        clipboard by then."""
        self.set_selection("clipboard", SENTINEL)
        self.window.click(x * self.scale, y * self.scale)
        self.window.round_trip()
        text = self.read_selection()
        return None if text == SENTINEL else text

    def settle(self, y, timeout=10.0):
        """Waits until everything asked of the view before now is drawn: clicks at logical
        client height `y`, where a port shows, and waits for that click's flash to show and go. The
        tick places a flash after it has redrawn the list, so once the flash is seen, every
        key, wheel step and command sent before the click is drawn, and once it is gone the
        view holds no highlight. The click goes through this connection, so the pixels are
        read from the moment it is made: the flash lasts one tick. `timeout` only guards
        each wait."""
        s = self.scale
        band = (max(y - self.h // 2, 0) * s, (y + self.h // 2 + 1) * s)
        self.window.click_now(75 * s, y * s)
        self._wait_for(lambda: self.window.count_colour(AQUA, *band) > 0, timeout,
                       f"no flash at y={y} (nothing to copy there?)")
        self._wait_for(lambda: self.window.count_colour(AQUA) == 0, timeout,
                       "the flash never went")

    def _wait_for(self, done, timeout, why):
        deadline = time.monotonic() + timeout
        while not done():
            if time.monotonic() > deadline:
                raise AssertionError(why)
            time.sleep(0.002)

    def visible_names(self, count):
        """The names the view shows, read by clicking where a list of `count` entries is
        drawn (rows, or half rows for one and three entries)."""
        if count == 0:
            places = []
        elif count == 1:
            places = [self.half_row_y(2)]
        elif count == 2:
            places = [self.row_y(2), self.row_y(3)]
        elif count == 3:
            places = [self.half_row_y(1), self.half_row_y(2), self.half_row_y(3)]
        else:
            places = [self.row_y(r) for r in range(1, 5)]
        names = []
        for y in places:
            text = self.click_and_read(75, y)
            names.append(None if text is None else _strip_path(text))
        return names

    def arrows(self, expected=None, timeout=5.0):
        """(up, down): whether each blue arrow is drawn (over white or over the highlight).
        With `expected`, read again until they are as expected, the drawing may come a
        little after the redraw was asked for; `timeout` only guards that wait."""
        deadline = time.monotonic() + timeout
        while True:
            px = self.window.pixels()
            w = len(px[0])
            s = self.scale

            def blue_in(y0, y1):
                return sum(1 for row in px[y0 * s:y1 * s] for p in row[w - 20 * s:w]
                           if is_blue(p)) >= 3

            seen = blue_in(3, 3 + self.h), blue_in(3 + 3 * self.h, 3 + 4 * self.h)
            if expected is None or seen == expected or time.monotonic() > deadline:
                return seen
            time.sleep(0.01)

    def all_names(self, count):
        """Every entry, read a page at a time from the top (for lists of 5 or more)."""
        self.window.key("Home")
        self.settle(self.row_y(1))
        names = []
        top = 0
        while top < count:
            page = self.visible_names(4)
            first = min(top, count - 4)
            names[first:] = page
            top += 4
            if top < count:
                self.window.key("Next")
                self.settle(self.row_y(1))
        return names


def _strip_path(text):
    if not text.startswith("/dev/") or not text.endswith("\n"):
        raise AssertionError(f"clipboard holds {text!r}")
    return text[len("/dev/"):-1]
