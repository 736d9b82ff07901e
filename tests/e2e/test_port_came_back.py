"""A port that comes back under another name, on the real program: a USB adapter's port is
held open by a process while the adapter goes and comes back, so the kernel gives it the next
number; the new port's tooltip says which name it had and who still holds the old one. A fake
USB adapter in a private mount namespace; a pseudo-terminal stands in for its port."""

import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import setUpModule, tearDownModule  # noqa: E402,F401
from plovik_e2e.fakedev import FakeDevices, namespaces_available  # noqa: E402
from plovik_e2e.listview import TICK  # noqa: E402
from plovik_e2e.program import program_path  # noqa: E402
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


# Inside the namespace: a process named picocom holds /dev/ttyACM0 open and writes its pid to
# $1 once it does, then lives as long as its parent, which removes the node and becomes
# `plovik --explain ttyACM1 --json`.
HOLDER = ("import os, sys, time\n"
          "fd = os.open('/dev/ttyACM0', os.O_RDWR | os.O_NOCTTY)\n"
          "parent = os.getppid()\n"
          "open(sys.argv[1] + '.new', 'w').write(str(os.getpid()))\n"
          "os.rename(sys.argv[1] + '.new', sys.argv[1])\n"
          "while os.getppid() == parent: time.sleep(0.05)\n")
EXPLAIN = ('"$2" -c "$3" "$1" & '
           'while [ ! -e "$1" ]; do sleep 0.05; done; '
           'rm /dev/ttyACM0; exec "$4" --explain ttyACM1 --json')


class ExplainGuess(unittest.TestCase):
    def setUp(self):
        ok, why = namespaces_available()
        if not ok:
            self.skipTest(why)
        self.devices = FakeDevices()
        self.addCleanup(self.devices.close)

    def test_explain_guesses_the_old_name_from_a_removed_node_still_held(self):
        # No memory of the departure here: only a held descriptor on a removed node of the
        # same family and major number tells. Device nodes of the memory devices (1:3 and
        # 1:5) stand in for two ports of one driver, which a pseudo-terminal cannot.
        self.devices.add_usb_adapter("ttyACM1", "1-4", *ADAPTER, driver="cdc_acm")
        for name, minor in (("ttyACM0", 3), ("ttyACM1", 5)):
            node = os.path.join(self.devices.dev, name)
            if os.path.lexists(node):
                os.unlink(node)
            os.mknod(node, stat.S_IFCHR | 0o666, os.makedev(1, minor))
            os.chmod(node, 0o666)
        tmp = tempfile.mkdtemp(prefix="plovik-holder-")
        self.addCleanup(shutil.rmtree, tmp, True)
        os.chmod(tmp, 0o755)
        python = os.path.join(tmp, "picocom")
        os.symlink(sys.executable, python)  # the command name is the name it ran by
        ready = os.path.join(tmp, "pid")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        run = subprocess.run(
            self.devices.launcher() + ["sh", "-c", EXPLAIN, "sh", ready, python, HOLDER,
                                       program_path()],
            env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(ready) as f:
            pid = int(f.read())
        (port,) = [p for p in json.loads(run.stdout)["ports"] if p["name"] == "ttyACM1"]
        self.assertEqual(port["former_names"],
                         [{"name": "ttyACM0", "guessed": True,
                           "held_by": [{"pid": pid, "command": "picocom"}]}])
        self.assertIn(f"may have been ttyACM0; picocom (pid {pid}) still holds ttyACM0",
                      port["tooltip"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
