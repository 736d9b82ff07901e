"""A port that comes back under another name, on the real program: a USB adapter's port is
held open by a process while the adapter goes and comes back, so the kernel gives it the next
number; the new port's tooltip says which name it had and who still holds the old one. A fake
USB adapter in a private mount namespace; a pseudo-terminal stands in for its port."""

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
from plovik_e2e.tooltip_case import TooltipCase, words  # noqa: E402

ADAPTER = ("2e8a", "000a", "Raspberry Pi", "Pico", "E6605838")


class PortCameBack(TooltipCase):
    def hold_open(self, name, command):
        """A process named `command` holding `name`'s terminal open; returns its pid once its
        descriptor is there."""
        tmp = tempfile.mkdtemp(prefix="plovik-holder-")
        self.addCleanup(shutil.rmtree, tmp, True)
        program = os.path.join(tmp, command)
        os.symlink("/bin/sleep", program)  # the command name is the name it was run by
        fd = os.open(self.devices.slave_path(name), os.O_RDWR | os.O_NOCTTY)
        try:
            holder = subprocess.Popen([program, "600"], pass_fds=(fd,))
        finally:
            os.close(fd)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        deadline = time.monotonic() + 5
        while True:
            with open(f"/proc/{holder.pid}/comm") as f:
                if f.read().strip() == command or time.monotonic() > deadline:
                    break
            time.sleep(0.01)
        return holder.pid

    def unplug_keeping_the_terminal(self, name, usb_path):
        """The adapter goes: its node, class entry and port device; the pseudo-terminal behind
        the node stays, as a held node's device does."""
        os.unlink(os.path.join(self.devices.dev, name))
        shutil.rmtree(os.path.join(self.devices.tty_class, name))
        interface = os.path.join(self.devices.usb_device_dir(usb_path), f"{usb_path}:1.0")
        shutil.rmtree(os.path.join(interface, name))

    def test_the_new_port_says_its_old_name_and_who_still_holds_it(self):
        self.devices.add_usb_adapter("ttyACM0", "1-4", *ADAPTER, driver="cdc_acm")
        self.devices.add_usb_adapter("ttyUSB0", "1-5", "0403", "6001", "Example Maker",
                                     "Plovik Spare Board", "PLV43")
        self.start()
        pid = self.hold_open("ttyACM0", "picocom")
        self.unplug_keeping_the_terminal("ttyACM0", "1-4")
        self.window.wait_title(lambda t: t == "\u2612  ttyACM0", timeout=5)
        left = {time.strftime("%H:%M")}
        self.devices.add_usb_adapter("ttyACM1", "1-4", *ADAPTER, driver="cdc_acm")
        self.window.wait_title(lambda t: t == "\u2611  ttyACM1", timeout=5)
        left.add(time.strftime("%H:%M"))
        time.sleep(4 * TICK)
        # Two ports, the newcomer last: rows 2 and 3.
        self.assertEqual(self.view.visible_names(2), ["ttyUSB0", "ttyACM1"])
        text = self.tips.read_at(75, self.view.row_y(3))
        self.assert_says(text, "Pico", "was ttyACM0 until",
                         f"picocom (pid {pid}) still holds ttyACM0")
        self.assertTrue(any(words(f"until {t}") in words(text) for t in left), text)
        other = self.tips.read_at(75, self.view.row_y(2))
        self.assert_says(other, "Plovik Spare Board")
        self.assertNotIn(words("was ttyACM0"), words(other))

    def test_a_replug_nobody_held_says_nothing_of_the_old_name(self):
        self.devices.add_usb_adapter("ttyACM0", "1-4", *ADAPTER, driver="cdc_acm")
        self.devices.add_usb_adapter("ttyUSB0", "1-5", "0403", "6001", "Example Maker",
                                     "Plovik Spare Board", "PLV43")
        self.start()
        self.unplug_keeping_the_terminal("ttyACM0", "1-4")
        self.window.wait_title(lambda t: t == "\u2612  ttyACM0", timeout=5)
        self.devices.add_usb_adapter("ttyACM1", "1-4", *ADAPTER, driver="cdc_acm")
        self.window.wait_title(lambda t: t == "\u2611  ttyACM1", timeout=5)
        time.sleep(4 * TICK)
        self.assertEqual(self.view.visible_names(2), ["ttyUSB0", "ttyACM1"])
        text = self.tips.read_at(75, self.view.row_y(3))
        self.assert_says(text, "Pico")
        self.assertNotIn(words("ttyACM0"), words(text))


if __name__ == "__main__":
    unittest.main(verbosity=2)
