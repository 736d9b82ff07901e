"""Why a port left, on the real program: the tooltip of the blank area names the ports that
left lately with the reason sysfs and /proc give, and the USB serial devices that have no
port. Fake USB adapters with a sysfs-like device tree stand in for real ones, and a helper
process named brltty for the braille daemon, in a private mount namespace whose /sys/bus is
the test's."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import setUpModule, tearDownModule  # noqa: E402,F401
from plovik_e2e.listview import TICK  # noqa: E402
from plovik_e2e.tooltip_case import TooltipCase, has_hardware_database, words  # noqa: E402


class Departures(TooltipCase):
    def folded(self, text):
        # tesseract reads the "l" of brltty as an "i" in the tooltip font.
        return words(text).replace("britty", "brltty")

    def start_brltty(self):
        """A process whose name, as /proc/PID/comm shows it, is brltty: a copy of sleep."""
        folder = tempfile.mkdtemp(prefix="plovik-brltty-")
        self.addCleanup(shutil.rmtree, folder, True)
        program = os.path.join(folder, "brltty")
        shutil.copy("/bin/sleep", program)
        helper = subprocess.Popen([program, "300"])
        self.addCleanup(helper.wait)
        self.addCleanup(helper.kill)
        # The name changes at the exec, a moment after the fork.
        deadline = time.monotonic() + 5
        while True:
            with open(f"/proc/{helper.pid}/comm") as f:
                comm = f.read().strip()
            if comm == "brltty" or time.monotonic() > deadline:
                break
            time.sleep(0.01)
        self.assertEqual(comm, "brltty")
        return helper.pid

    def test_a_port_taken_by_brltty_says_who_took_it_and_what_to_do(self):
        self.devices.add_usb_adapter("ttyUSB0", "1-4", "1a86", "7523", "QinHeng", "USB Serial",
                                     "", driver="ch341")
        self.start()
        self.assertEqual(self.view.visible_names(1), ["ttyUSB0"])
        pid = self.start_brltty()
        self.devices.take_through_usbfs("ttyUSB0", "1-4")
        self.window.wait_title(lambda t: t == "\u2612  ttyUSB0", timeout=2)
        # Past the moment when an unplug could still look like a driver letting go.
        time.sleep(1.2)
        text = self.tips.read_at(75, self.view.row_y(1))
        # "USB Serial" names nobody: the hardware database's name stands in for it.
        product = ("CH340 serial converter (from the hardware database)"
                   if has_hardware_database() else "USB Serial")
        self.assert_says(text, f"ttyUSB0 ({product}, 1a86:7523) left",
                         f"taken by brltty (pid {pid})", "sudo apt remove brltty",
                         f"USB 1-4:1.0 ({product}, 1a86:7523) has no port",
                         f"claimed by brltty (pid {pid})")

    def test_a_port_gone_before_its_arrival_was_due_came_and_went(self):
        self.devices.add_uart("ttyS0")
        self.start()
        self.devices.add_usb("ttyUSB3")
        # The node goes well before its arrival is due; the class entry a little later, so
        # the watcher, however late it runs, finds the name a TTY's.
        time.sleep(0.02)
        os.unlink(os.path.join(self.devices.dev, "ttyUSB3"))
        time.sleep(1.0)
        self.devices.remove("ttyUSB3")
        time.sleep(4 * TICK)
        self.assertEqual(self.view.visible_names(1), ["ttyS0"])
        text = self.tips.read_at(75, self.view.row_y(1))
        self.assert_says(text, "ttyUSB3 came and went", "gone before it could be listed",
                         "every serial port with a driver is listed")


if __name__ == "__main__":
    unittest.main(verbosity=2)
