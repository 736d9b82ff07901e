"""Holders Plovik cannot see through descriptors, and the channels of a multi-channel chip, on
the real program: a process of another user that holds an flock on a port is named from the
kernel's lock table, and each port of a four-channel FTDI chip says its channel letter and
latency timer. Fake USB adapters in a private mount namespace; a pseudo-terminal stands in for
each port."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import setUpModule, tearDownModule  # noqa: E402,F401
from plovik_e2e.report import run_explain  # noqa: E402
from plovik_e2e.tooltip_case import TooltipCase, words  # noqa: E402

NOBODY = 65534
# The program runs as a user of its own, neither root nor the holder, so the holder's
# descriptors are closed to it.
PROGRAM_USER = 65533


def lock_pids():
    """The pids of the locks in /proc/locks that hold (not wait for) a lock."""
    pids = set()
    with open("/proc/locks") as f:
        for line in f:
            fields = line.split()
            if len(fields) > 4 and fields[1] != "->":
                pids.add(int(fields[4]))
    return pids


class LockHolders(TooltipCase):
    def explain(self, name):
        """The lines `plovik --explain NAME` prints, run as the program's user in the tree's
        namespace without a display."""
        done = run_explain(self.devices.launcher(user=PROGRAM_USER), name)
        self.assertEqual(done.returncode, 0, done.stderr)
        return [line.strip() for line in done.stdout.splitlines()]

    def flock_as_nobody(self, path, command):
        """A process of user nobody, named `command`, that holds an flock on `path`; returns
        its pid once the kernel lists the lock."""
        tmp = tempfile.mkdtemp(prefix="plovik-locker-")
        os.chmod(tmp, 0o755)
        self.addCleanup(lambda: shutil.rmtree(tmp, ignore_errors=True))
        program = os.path.join(tmp, command)
        os.symlink(sys.executable, program)  # the command name is the name it ran by
        # One process that locks and sleeps: no child of its own outlives it, holding on to
        # the test's output.
        script = ("import fcntl, os, sys, time\n"
                  "fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY)\n"
                  "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                  "time.sleep(600)\n")
        holder = subprocess.Popen(
            ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
             program, "-c", script, path], stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        deadline = time.monotonic() + 10
        while holder.pid not in lock_pids():
            self.assertLess(time.monotonic(), deadline, "the lock was never taken")
            self.assertIsNone(holder.poll(), "the locking process ended")
            time.sleep(0.05)
        return holder.pid

    def test_another_users_flock_is_named_in_the_row_tooltip(self):
        self.devices.add_usb_adapter(
            "ttyUSB0", "1-4", "0403", "6001", "Example Maker", "Plovik Test Board", "PLV42")
        self.devices.add_usb_adapter(
            "ttyUSB1", "1-5", "0403", "6001", "Example Maker", "Plovik Spare Board", "PLV43")
        pid = self.flock_as_nobody(self.devices.slave_path("ttyUSB0"), "gpsd")
        self.start(launcher={"user": PROGRAM_USER})
        # Two ports: rows 2 and 3.
        held = self.tips.read_at(75, self.view.row_y(2))
        self.assert_says(held, "Plovik Test Board", "locked by gpsd", f"pid {pid}")
        self.assertNotIn(words("open in"), words(held))
        free = self.tips.read_at(75, self.view.row_y(3))
        self.assert_says(free, "Plovik Spare Board")
        self.assertNotIn(words("gpsd"), words(free))
        # The terminal report names the same holder, exactly.
        self.assertIn(f"locked by gpsd (pid {pid})", self.explain("ttyUSB0"))
        self.assertNotIn("gpsd", "\n".join(self.explain("ttyUSB1")))

    def test_each_port_of_a_four_channel_chip_says_its_channel(self):
        for channel in range(4):
            self.devices.add_usb_adapter(
                f"ttyUSB{channel}", "1-4", "0403", "6011", "FTDI", "Quad RS232-HS", "FT4A1B2C",
                interface_number=channel, interfaces=4,
                latency_timer="1" if channel == 3 else "16")
        self.start()
        for channel, letter in enumerate("ABCD"):
            with self.subTest(channel=letter):
                text = self.tips.read_at(75, self.view.row_y(channel + 1))
                latency = "1" if channel == 3 else "16"
                self.assert_says(text, "Quad RS232-HS", f"channel {letter}",
                                 f"latency timer {latency} ms")
                report = self.explain(f"ttyUSB{channel}")
                self.assertTrue(any(f"channel {letter}" in line for line in report), report)
                self.assertTrue(any(f"latency timer {latency} ms" in line for line in report),
                                report)


if __name__ == "__main__":
    unittest.main(verbosity=2)
