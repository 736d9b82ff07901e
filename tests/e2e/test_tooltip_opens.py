"""No tooltip opens a device node, on the real program: an open raises DTR and RTS, which
resets many boards, and a port held exclusively answers EBUSY. An inotify IN_OPEN watch on
every node of a fake tree (USB adapters, UARTs with and without hardware, an empty UART slot, a
port the user may not open, the usbfs node of a device without a port) sees nothing while each
row's tooltip and the blank place's are shown, with ports that left and a device brltty took;
and it does see the probes of "scan ports". The program runs as another user, in a private
mount namespace."""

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
from plovik_e2e.open_watch import OpenWatch  # noqa: E402
from plovik_e2e.tooltip_case import TooltipCase, words  # noqa: E402

NOBODY = 65534
USBFS_NODE = ("bus", "usb", "001", "006")  # below /dev: bus 1, device 6 of the adapter on 1-6


class TooltipOpens(TooltipCase):
    def folded(self, text):
        # tesseract reads the "l" of brltty as an "i" in the tooltip font.
        return words(text).replace("britty", "brltty")

    def build_tree(self):
        d = self.devices
        d.add_usb_adapter("ttyUSB0", "1-4", "0403", "6001", "Example Maker",
                          "Plovik Test Board", "PLV42", by_id="usb-Example-if00-port0")
        d.add_usb_adapter("ttyUSB1", "1-5", "0403", "6001", "Example Maker", "Spare Board",
                          "PLV43")
        d.add_usb_adapter("ttyUSB2", "1-6", "1a86", "7523", "QinHeng", "USB Serial", "",
                          driver="ch341")
        d.add_uart("ttyS0")
        d.add_silent_uart("ttyS1", uart_type="0")
        d.add_silent_uart("ttyS2")
        d.add_locked("ttyUSB7")
        # The usbfs node of the adapter on 1-6, which brltty will hold.
        usb_dev = d.usb_device_dir("1-6")
        for attr, value in (("busnum", "1"), ("devnum", "6")):
            with open(os.path.join(usb_dev, attr), "w") as f:
                f.write(value + "\n")
        node = os.path.join(d.dev, *USBFS_NODE)
        os.makedirs(os.path.dirname(node))
        for depth in range(1, len(USBFS_NODE)):
            os.chmod(os.path.join(d.dev, *USBFS_NODE[:depth]), 0o755)
        open(node, "w").close()
        os.chmod(node, 0o666)
        return node

    def start_brltty(self, holding):
        """A process of user NOBODY named brltty (a copy of sleep) that holds `holding` open."""
        folder = tempfile.mkdtemp(prefix="plovik-brltty-")
        os.chmod(folder, 0o755)
        self.addCleanup(shutil.rmtree, folder, True)
        program = os.path.join(folder, "brltty")
        shutil.copy("/bin/sleep", program)
        fd = os.open(holding, os.O_RDWR)
        try:
            helper = subprocess.Popen(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}",
                                       "--clear-groups", program, "300"], pass_fds=(fd,))
        finally:
            os.close(fd)
        self.addCleanup(helper.wait)
        self.addCleanup(helper.kill)
        deadline = time.monotonic() + 5
        comm = None
        while comm != "brltty" and time.monotonic() < deadline:
            with open(f"/proc/{helper.pid}/comm") as f:
                comm = f.read().strip()
            time.sleep(0.01)
        self.assertEqual(comm, "brltty")
        return helper.pid

    def watched_nodes(self):
        """Every node of the tree as this process reaches it: the pseudo-terminals behind the
        links, and the regular files (through the device folders, which report the opens of
        every file in them)."""
        d = self.devices
        paths = [d.slave_path(name) for name in ("ttyS0", "ttyUSB0")]
        paths += [d.dev, os.path.join(d.dev, *USBFS_NODE[:-1])]
        return paths

    def test_no_tooltip_opens_a_device_node(self):
        usbfs_node = self.build_tree()
        brltty = self.start_brltty(usbfs_node)
        self.start(launcher={"user": NOBODY})
        self.assertEqual(self.view.visible_names(4), ["ttyS0", "ttyUSB0", "ttyUSB1", "ttyUSB2"])
        self.devices.remove("ttyUSB1")
        self.window.wait_title(lambda t: t == "\u2612  ttyUSB1", timeout=2)
        self.devices.take_through_usbfs("ttyUSB2", "1-6")
        self.window.wait_title(lambda t: t == "\u2612  ttyUSB2", timeout=2)
        # Past the moment when an unplug could still look like a driver letting go.
        time.sleep(1.2)

        with OpenWatch(self.watched_nodes()) as watch:
            rows = {}
            # Two ports: rows 2 and 3 are theirs, rows 1 and 4 the blank place.
            for row in (2, 3, 1, 4):
                rows[row] = self.tips.read_at(75, self.view.row_y(row))
                self.assertIsNotNone(rows[row], f"row {row} shows a tooltip")
            opened = watch.opened()
            self.assertEqual(opened, [], "tooltips opened device nodes")

            self.assert_says(rows[2], "ttyS0")
            self.assert_says(rows[3], "Plovik Test Board")
            for row in (1, 4):
                self.assert_says(rows[row], "ttyUSB1", "left", "ttyUSB2",
                                 f"taken by brltty (pid {brltty})", "1-6:1.0", "has no port",
                                 "ttyS1: no hardware answers at this port",
                                 "ttyS2: no hardware answers at this port",
                                 "ttyUSB7: no read and write permission")

            # The watch does see the program's own probes: "scan ports" qualifies the UARTs.
            self.tips.pointer_away()
            self.window.click(75, self.view.row_y(2), button=3)
            time.sleep(0.3)
            self.session.run(["xdotool", "key", "Down", "Down", "Return"], check=True)
            deadline = time.monotonic() + 5
            probed = []
            while time.monotonic() < deadline and len(probed) < 3:
                time.sleep(TICK)
                probed += watch.opened()
            self.assertEqual(sorted(probed),
                             [self.devices.slave_path("ttyS0")] +
                             [os.path.join(self.devices.dev, n) for n in ("ttyS1", "ttyS2")])


if __name__ == "__main__":
    unittest.main(verbosity=2)
