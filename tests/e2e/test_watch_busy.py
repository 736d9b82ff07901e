"""The device watcher on a busy desktop: a storm of /dev events that are not ports, and a
user who has used up every inotify instance allowed."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import (FakeTreeCase, line_height, setUpModule,  # noqa: E402,F401
                             tearDownModule)
from plovik_e2e.inotify_holder import EMFILE, InotifyHolder  # noqa: E402

ARRIVED = "\u2611  "
DEPARTED = "\u2612  "
STORM = 5000
# Generous: a port behind the storm is due within a tick or two once the storm is read.
# Had the storm to pass through the ring it would take close to a minute.
STORM_BOUND = 5.0


class Storm(FakeTreeCase):
    """5000 creations and 5000 deletions of nodes that are not ports (udev, device-mapper
    and loop devices make such bursts), then a port."""

    def setUp(self):
        super().setUp()
        self.devices.add_uart("ttyS0")

    def storm(self):
        paths = [os.path.join(self.devices.dev, f"dm-{i}") for i in range(STORM)]
        for path in paths:
            os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o600))
        for path in paths:
            os.unlink(path)

    def test_an_arrival_behind_a_storm_is_noticed_at_once(self):
        self.start()
        self.storm()
        start = time.monotonic()
        self.devices.add_usb("ttyUSB0")
        self.window.wait_title(lambda t: t == ARRIVED + "ttyUSB0", timeout=STORM_BOUND)
        self.assertLess(time.monotonic() - start, STORM_BOUND)
        # The tick that set the notice has redrawn the list before a click is handled.
        self.assertEqual(self.view.visible_names(2), ["ttyS0", "ttyUSB0"])

    def test_a_departure_behind_a_storm_still_arrives(self):
        self.start()
        self.assertEqual(self.view.visible_names(1), ["ttyS0"])
        self.storm()
        self.devices.remove("ttyS0")
        self.window.wait_title(lambda t: t == DEPARTED + "ttyS0", timeout=STORM_BOUND)
        self.assertEqual(self.view.visible_names(1), [None], "the list is empty")


# An unusual uid of its own, so no other test's processes count against its limit.
UID = 64999


class NoInotify(FakeTreeCase):
    """The program runs as a user whose inotify instances are all taken."""

    def setUp(self):
        super().setUp()
        with open("/proc/sys/fs/inotify/max_user_instances") as f:
            limit = int(f.read())
        if limit > 4096:
            self.skipTest(f"inotify instance limit {limit} is too high to use up")
        self.devices.add_uart("ttyS0")
        holder = InotifyHolder(UID)
        self.addCleanup(holder.release)
        self.assertEqual(holder.error, EMFILE, "the holder did not reach the limit")

    def test_ports_plugged_in_are_still_noticed(self):
        self.start(launcher={"user": UID})
        self.assertEqual(self.view.visible_names(1), ["ttyS0"])
        # Polled about once a second: noticed within a pass, the delay and a tick.
        self.devices.add_usb("ttyUSB0")
        self.window.wait_title(lambda t: t == ARRIVED + "ttyUSB0", timeout=4)
        self.assertEqual(self.view.visible_names(2), ["ttyS0", "ttyUSB0"])

        self.devices.remove("ttyS0")
        self.window.wait_title(lambda t: t == DEPARTED + "ttyS0", timeout=4)
        self.assertEqual(self.view.visible_names(1), ["ttyUSB0"])
        said = [line for line in self.program.stderr().splitlines()
                if line.startswith("plovik:")]
        self.assertEqual(said, ["plovik: cannot watch /dev/ through inotify; "
                                "polling it every 1000 ms instead"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
