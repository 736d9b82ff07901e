"""Long tooltips on the real program: an adapter with a long by-id name or product string
gets a tooltip that wraps and stays on the screen wherever the window stands, and the
facts behind a tooltip are read once each time it shows, not on every pointer motion."""

import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import setUpModule, tearDownModule  # noqa: E402,F401
from plovik_e2e.tooltip_case import TooltipCase  # noqa: E402

# A CP2102N reports a 32-hex-digit serial number, which goes into its by-id name.
ESP32_SERIAL = "0a1b2c3d4e5f60718293a4b5c6d7e8f9"
ESP32_PRODUCT = "CP2102N USB to UART Bridge Controller"
ESP32_ID = f"usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_{ESP32_SERIAL}-if00-port0"
ESP32_PATH = "pci-0000:00:14.0-usb-0:4:1.0-port0"

# 120 characters, in words.
LONG_PRODUCT = ("Industrial Quad Channel Isolated RS485 and RS232 Serial Converter with "
                "Automatic Direction Control Rev 7A Firmware 2024b")
assert len(LONG_PRODUCT) == 120, len(LONG_PRODUCT)

SCREEN_W, SCREEN_H = 1024, 768
# One port shows on the middle line of the list.
ONE_PORT_Y = 40
# The widest a tooltip may be: half the screen, and a little for its frame.
WIDEST = SCREEN_W // 2 + 16


def words(text):
    """OCR text folded for comparison: lower case, O read as 0 undone, spaces squeezed."""
    return re.sub(r"\s+", " ", text.lower().replace("0", "o")).strip()


class LongTooltips(TooltipCase):
    def add_esp32(self):
        self.devices.add_usb_adapter(
            "ttyUSB0", "1-4", "10c4", "ea60", "Silicon Labs", ESP32_PRODUCT, ESP32_SERIAL,
            driver="cp210x", by_id=ESP32_ID, by_path=ESP32_PATH)

    def move_window(self, edge):
        """Moves the window's client area against `edge` of the screen, a few pixels in,
        centred along that edge, and waits until the window manager has done it."""
        _, _, w, h = self.window.geometry()
        margin = 4
        tx, ty = (SCREEN_W - w) // 2, (SCREEN_H - h) // 2
        tx = {"left": margin, "right": SCREEN_W - w - margin}.get(edge, tx)
        ty = {"top": margin, "bottom": SCREEN_H - h - margin}.get(edge, ty)
        # xdotool moves the frame, whose decorations stand around the client area: move,
        # see where the client area landed, and correct by the difference.
        x, y = tx, ty
        for _ in range(3):
            self.session.run(["xdotool", "windowmove", str(self.window.wid), str(x), str(y)],
                             check=True)
            time.sleep(0.3)
            cx, cy, _, _ = self.window.geometry()
            if (cx, cy) == (tx, ty):
                break
            x, y = x + tx - cx, y + ty - cy
        cx, cy, _, _ = self.window.geometry()
        self.assertLessEqual(abs(cx - tx) + abs(cy - ty), 2 * margin,
                             f"the window reached the {edge} edge: at {cx},{cy}")

    def tooltip_here(self):
        """Rests the pointer on the port and gives the tooltip's window and geometry, also
        when it sticks out of the screen."""
        self.tips.pointer_away()
        popup = self.tips.rest_at(75, ONE_PORT_Y, on_screen=False)
        self.assertIsNotNone(popup, "a tooltip shows")
        return popup

    def assert_on_screen(self, geo):
        where = f"tooltip at {geo.x},{geo.y} size {geo.width}x{geo.height}"
        self.assertGreaterEqual(geo.x, 0, where)
        self.assertGreaterEqual(geo.y, 0, where)
        self.assertLessEqual(geo.x + geo.width, SCREEN_W, where)
        self.assertLessEqual(geo.y + geo.height, SCREEN_H, where)
        self.assertLessEqual(geo.width, WIDEST, where)

    def test_a_long_by_id_name_wraps_on_the_screen_at_every_edge(self):
        self.add_esp32()
        self.start()
        for edge in ("right", "left", "top", "bottom"):
            with self.subTest(edge=edge):
                self.move_window(edge)
                popup = self.tooltip_here()
                self.assert_on_screen(popup[1])
                text = words(self.tips.read(popup))
                # Every line starts on the screen: the first one, and the by-id name's
                # first line with its folders.
                self.assertTrue(text.startswith(words(ESP32_PRODUCT)), text)
                self.assertIn(words("/dev/serial/by-id/usb-Silicon_Labs"), text)
                self.assertIn(words("middle-click copies the by-id link"), text)
        # With a tooltip showing, the window still closes cleanly.
        self.assertEqual(self.close_window(), 0)

    def test_a_long_product_string_wraps_between_words(self):
        # No serial number, so no by-id name: the product is the widest line.
        self.devices.add_usb_adapter(
            "ttyUSB0", "1-4", "0403", "6011", "Example Maker", LONG_PRODUCT, "",
            by_path=ESP32_PATH)
        self.start()
        self.move_window("right")
        popup = self.tooltip_here()
        self.assert_on_screen(popup[1])
        text = words(self.tips.read(popup))
        # Its first and last words both show, the first at the start of the tooltip.
        self.assertTrue(text.startswith(words("Industrial Quad Channel")), text)
        self.assertIn(words("Firmware 2024b"), text)

    def test_a_tooltip_taller_than_the_room_around_the_pointer_stands_beside_it(self):
        # Thirty aliases make a tooltip of about 660 pixels: with the window half-way down
        # the screen it fits neither above nor below the pointer.
        self.add_esp32()
        for i in range(30):
            os.symlink("ttyUSB0", os.path.join(self.devices.dev, f"esp32-alias-{i:02d}"))
        self.start()
        for edge in ("right", "left"):
            with self.subTest(edge=edge):
                self.move_window(edge)
                popup = self.tooltip_here()
                geo = popup[1]
                self.assert_on_screen(geo)
                self.assertGreater(geo.height, SCREEN_H // 2)
                wx, wy, _, _ = self.window.geometry()
                px, py = wx + 75, wy + ONE_PORT_Y
                covers = (geo.x <= px < geo.x + geo.width and geo.y <= py < geo.y + geo.height)
                self.assertFalse(
                    covers, f"the tooltip at {geo.x},{geo.y} covers the pointer at {px},{py}")
                text = words(self.tips.read(popup))
                self.assertTrue(text.startswith(words(ESP32_PRODUCT)), text)

    def test_a_tooltip_reads_the_port_once_per_showing(self):
        # The count is taken from outside: strace lists each open of the adapter's product
        # attribute, which the program reads once for each answer it gives.
        self.add_esp32()
        self.start()
        log = tempfile.NamedTemporaryFile(prefix="plovik-strace-", suffix=".log", delete=False)
        log.close()
        self.addCleanup(os.unlink, log.name)
        tracer = subprocess.Popen(
            ["strace", "-f", "-qq", "-e", "trace=open,openat", "-o", log.name,
             "-p", str(self.program.window_pid())],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(tracer.wait, 10)
        self.addCleanup(tracer.terminate)
        time.sleep(1.0)  # attached

        def reads():
            with open(log.name) as f:
                return sum(1 for line in f if "/1-4/product\"" in line)

        self.assertIsNotNone(self.tooltip_here(), "a tooltip shows")
        time.sleep(0.3)
        shown = reads()
        self.assertEqual(shown, 1, "the tooltip read the port once as it showed")
        # Twenty motions inside the port's place, with the tooltip up all along.
        for step in range(20):
            self.window.move_pointer(30 + 4 * step, ONE_PORT_Y + (step % 3) - 1)
        time.sleep(0.3)
        self.assertTrue(self.tips.new_popups(on_screen=False), "the tooltip stayed up")
        self.assertEqual(reads(), shown, "motion over the same place read the port again")
        # A new showing asks afresh.
        self.tooltip_here()
        time.sleep(0.3)
        self.assertEqual(reads(), shown + 1, "a new showing read the port once more")


if __name__ == "__main__":
    unittest.main(verbosity=2)
