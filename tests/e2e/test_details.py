"""Which device is which, on the real program: the tooltip of a row, the middle click that
copies a port's stable path, and the tooltip of the blank area that says why a port the
kernel offers is not listed. Fake USB adapters with a sysfs-like device tree stand in for
real ones, in a private mount namespace."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import setUpModule, tearDownModule  # noqa: E402,F401
from plovik_e2e.listview import SENTINEL  # noqa: E402
from plovik_e2e.pixels import AQUA  # noqa: E402
from plovik_e2e.tooltip_case import TooltipCase, words  # noqa: E402

BOARD_ID = "usb-Example_Maker_Plovik_Test_Board_PLV42-if00-port0"
BOARD_PATH = "pci-0000:00:14.0-usb-0:4:1.0-port0"
SCOPE_PATH = "pci-0000:00:14.0-usb-0:5:1.0-port0"
# Text read from a device is shown as it is: markup stays literal, a control byte escaped.
SCOPE_PRODUCT = b"Kestrel <b>Scope</b> Probe\x07"


class Details(TooltipCase):
    def add_board(self):
        self.devices.add_usb_adapter(
            "ttyUSB0", "1-4", "0403", "6001", "Example Maker", "Plovik Test Board", "PLV42",
            by_id=BOARD_ID, by_path=BOARD_PATH)

    def add_scope(self):
        # No by-id link (no serial number): the by-path link is the stable path.
        self.devices.add_usb_adapter(
            "ttyUSB1", "1-5", "1a86", "7523", "Kestrel Labs", SCOPE_PRODUCT, "",
            driver="ch341", by_path=SCOPE_PATH)

    def test_a_row_tooltip_describes_its_port(self):
        self.add_board()
        self.add_scope()
        self.start()
        # Two ports: rows 2 and 3. Each row's tooltip is its own port's, also after moving
        # straight from one row to the other.
        board = self.tips.read_at(75, self.view.row_y(2))
        self.assert_says(board, "Plovik Test Board", "Example Maker", "ftdi_sio",
                         "by-id", "middle-click copies the by-id link")
        # Leaving a row's place ends its tooltip; the next motion brings the other's.
        for y in (self.view.row_y(3), self.view.row_y(3) + 1):
            self.window.move_pointer(75, y)
        popup = self.tips.rest_at(75, self.view.row_y(3) + 2)
        self.assertIsNotNone(popup, "the next row's tooltip shows")
        scope = self.tips.read(popup)
        self.assert_says(scope, "Kestrel <b>Scope</b> Probe\\x07", "ch341", "by-path",
                         "middle-click copies the by-path link")
        self.assertNotIn(words("Test Board"), words(scope))

    def test_a_showing_tooltip_follows_the_rows_that_move_under_it(self):
        for name, usb_path, product in (("ttyUSB1", "1-5", "Bravo Board"),
                                        ("ttyUSB2", "1-6", "Charlie Board"),
                                        ("ttyUSB3", "1-7", "Delta Board"),
                                        ("ttyUSB4", "1-8", "Echo Board")):
            self.devices.add_usb_adapter(name, usb_path, "0403", "6001", "Example Maker",
                                         product, "PLV" + usb_path[-1])
        self.start()
        # The pointer rests on row 2, and its tooltip shows.
        self.tips.pointer_away()
        popup = self.tips.rest_at(75, self.view.row_y(2))
        self.assertIsNotNone(popup, "row 2 shows a tooltip")
        self.assert_says(self.tips.read(popup), "Charlie Board", "/dev/ttyUSB2")
        # A port arrives: it goes to the end of the list, and the rows scroll to show it
        # while the pointer stays where it was.
        self.devices.add_usb_adapter("ttyUSB0", "1-4", "0403", "6001", "Example Maker",
                                     "Alpha Board", "PLV4x")
        self.window.wait_title(lambda title: title.endswith("ttyUSB0"))
        time.sleep(0.5)
        shown = self.tips.new_popups()
        self.assertTrue(shown, "the tooltip still shows")
        text = self.tips.read(shown[0])
        # It describes the port now in row 2, not the one that moved on.
        self.assert_says(text, "Delta Board", "/dev/ttyUSB3")
        self.assertNotIn(words("Charlie"), words(text))
        self.assertEqual(self.view.visible_names(4), ["ttyUSB2", "ttyUSB3", "ttyUSB4", "ttyUSB0"])

    def test_middle_click_copies_the_stable_path_and_flashes_the_row(self):
        self.add_board()
        self.add_scope()
        self.start()
        for row, path in ((2, f"/dev/serial/by-id/{BOARD_ID}\n"),
                          (3, f"/dev/serial/by-path/{SCOPE_PATH}\n")):
            with self.subTest(row=row):
                self.view.set_selection("primary", "primary-sentinel")
                # The flash lasts one tick; on a loaded machine the program may paint it
                # late or not at all, so a click gets three tries to be seen flashing.
                for _ in range(3):
                    lit = self.middle_click_flash(self.view.row_y(row), path)
                    if lit:
                        break
                self.assertTrue(lit, "the row flashes")
                top = 3 + (row - 1) * self.h
                self.assertEqual((lit[0], lit[-1] + 1), (top, top + self.h))
                self.assertEqual(self.view.read_selection("primary"), "primary-sentinel")
        # Off the rows a middle click copies nothing and flashes nothing.
        self.assertEqual(self.middle_click_flash(self.view.row_y(1), SENTINEL), [])

    def middle_click_flash(self, y, path):
        """Middle-clicks at (75, y), checks that the clipboard holds `path`, and gives the
        aqua rows of the first frame that shows the flash, or [] when none did."""
        self.view.set_selection("clipboard", SENTINEL)
        # A tooltip left from the row before would hide the flash under it.
        self.tips.pointer_away()
        self.window.click_now(75, y, button=2)
        shots = []
        start = time.monotonic()
        while time.monotonic() - start < 1.0:
            shots.append(self.window.pixels())
        self.assertEqual(self.view.read_selection(), path)
        lit = [self.aqua_rows(px) for px in shots if self.aqua_rows(px)]
        return lit[0] if lit else []

    def aqua_rows(self, px):
        return [y for y, row in enumerate(px) if sum(1 for p in row if p == AQUA) > 100]

    def test_the_blank_area_explains_a_port_the_user_cannot_open(self):
        self.add_board()
        self.devices.add_locked("ttyUSB7")
        self.start(launcher={"user": 65534})
        # One port, shown in the middle: rows 1 and 4 are blank.
        for y in (self.view.row_y(1), self.view.row_y(4)):
            with self.subTest(y=y):
                text = self.tips.read_at(75, y)
                self.assert_says(text, "ttyUSB7", "permission")
                self.assertNotIn(words("Test Board"), words(text))

    def test_with_every_port_listed_the_blank_area_says_so(self):
        self.add_board()
        self.start()
        text = self.tips.read_at(75, self.view.row_y(1))
        self.assert_says(text, "every serial port with a driver is listed")


if __name__ == "__main__":
    unittest.main(verbosity=2)
