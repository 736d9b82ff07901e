"""A troubled port explains itself, on the real program: the tooltip names who holds the port
open, names a device that gives no product string from udev's hardware database, and says
when a by-id name is shared by every adapter of a model, whose middle click then copies the
by-path link. Fake USB adapters in a private mount namespace; a pseudo-terminal stands in for
each UART."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import setUpModule, tearDownModule  # noqa: E402,F401
from plovik_e2e.listview import SENTINEL  # noqa: E402
from plovik_e2e.tooltip_case import TooltipCase, has_hardware_database, words  # noqa: E402

SILENT_PATH = "pci-0000:00:14.0-usb-0:5:1.0-port0"
SHARED_ID = "usb-1a86_USB_Serial-if00-port0"
SHARED_PATH = "pci-0000:00:14.0-usb-0:6:1.0-port0"


class Identity(TooltipCase):
    def hold_open(self, name, command):
        """A process of this user, named `command`, that holds `name`'s terminal open by its
        own path (not the node's); returns its pid."""
        tmp = tempfile.mkdtemp(prefix="plovik-holder-")
        self.addCleanup(lambda: os.rmdir(tmp))
        program = os.path.join(tmp, command)
        os.symlink("/bin/sleep", program)  # the command name is the name it was run by
        self.addCleanup(lambda: os.unlink(program))
        fd = os.open(self.devices.slave_path(name), os.O_RDWR | os.O_NOCTTY)
        try:
            holder = subprocess.Popen([program, "600"], pass_fds=(fd,))
        finally:
            os.close(fd)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        return holder.pid

    def test_the_tooltip_names_the_process_that_holds_the_port_open(self):
        self.devices.add_usb_adapter(
            "ttyUSB0", "1-4", "0403", "6001", "Example Maker", "Plovik Test Board", "PLV42")
        self.devices.add_usb_adapter(
            "ttyUSB1", "1-5", "0403", "6001", "Example Maker", "Plovik Spare Board", "PLV43")
        pid = self.hold_open("ttyUSB0", "termhold")
        self.start()
        # Two ports: rows 2 and 3.
        held = self.tips.read_at(75, self.view.row_y(2))
        self.assert_says(held, "Plovik Test Board", "open in termhold", f"pid {pid}")
        free = self.tips.read_at(75, self.view.row_y(3))
        self.assert_says(free, "Plovik Spare Board")
        self.assertNotIn(words("termhold"), words(free))

    def test_a_silent_ch340_is_named_from_the_hardware_database(self):
        if not has_hardware_database():
            self.skipTest("no hwdb.bin: the udev package is not installed")
        # idVendor and idProduct only: no product, manufacturer or serial file.
        self.devices.add_usb_adapter("ttyUSB0", "1-5", "1a86", "7523", None, None, None,
                                     driver="ch341", by_path=SILENT_PATH)
        self.start()
        # One port: shown in the middle, on the line between rows 2 and 3.
        text = self.tips.read_at(75, self.view.half_row_y(2))
        self.assert_says(text, "CH340 serial converter", "QinHeng Electronics",
                         "from the hardware database", "1a86:7523", "ch341")

    def test_a_shared_by_id_name_makes_the_middle_click_copy_by_path(self):
        self.devices.add_usb_adapter("ttyUSB0", "1-6", "1a86", "7523", None, "USB Serial",
                                     None, driver="ch341", by_id=SHARED_ID,
                                     by_path=SHARED_PATH)
        self.start()
        text = self.tips.read_at(75, self.view.half_row_y(2))
        # The copied link stands in full among the paths; the last line names its kind.
        self.assert_says(text, "shared by every adapter of this model", "no serial number",
                         f"/dev/serial/by-path/{SHARED_PATH}",
                         "middle-click copies the by-path link")
        self.view.set_selection("clipboard", SENTINEL)
        self.tips.pointer_away()
        self.window.click_now(75, self.view.half_row_y(2), button=2)
        copied = SENTINEL
        deadline = time.monotonic() + 3.0
        while copied == SENTINEL and time.monotonic() < deadline:
            time.sleep(0.1)
            copied = self.view.read_selection()
        self.assertEqual(copied, f"/dev/serial/by-path/{SHARED_PATH}\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
