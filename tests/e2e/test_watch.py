"""Live device watching on the real program: a fake /dev changed from outside the
program's private mount namespace arrives as real inotify events on "/dev" inside."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import (FakeTreeCase, line_height, setUpModule,  # noqa: E402,F401
                             tearDownModule)
from plovik_e2e.listview import TICK  # noqa: E402

RESTING = "TTY ports :"




def assert_list_length(case, count):
    """The list holds exactly `count` (more than four) entries: scrolled so that its last
    four show, the down arrow goes; one entry earlier it shows."""
    case.window.key("Home", *["Down"] * (count - 4))
    case.view.settle(case.view.row_y(1))
    case.assertEqual(case.view.arrows(expected=(True, False)), (True, False))
    case.window.key("Up")
    case.view.settle(case.view.row_y(1))
    case.assertEqual(case.view.arrows(expected=(True, True)), (True, True))

class Hotplug(FakeTreeCase):
    def setUp(self):
        super().setUp()
        self.devices.add_uart("ttyS0")

    def test_plug_unplug_notices_and_list(self):
        self.start()
        self.assertEqual(self.view.visible_names(1), ["ttyS0"])
        self.devices.add_usb("ttyUSB0")
        # The tick that sets the notice has redrawn the list before the click is handled.
        self.window.wait_title(lambda t: t == "\u2611  ttyUSB0", timeout=2)
        self.assertEqual(self.view.visible_names(2), ["ttyS0", "ttyUSB0"])

        self.devices.remove("ttyUSB0")
        seen = time.monotonic()
        self.window.wait_title(lambda t: t == "\u2612  ttyUSB0", timeout=2)
        self.assertEqual(self.view.visible_names(1), ["ttyS0"])

        self.window.wait_title(lambda t: t == RESTING, timeout=5)
        shown = time.monotonic() - seen
        self.assertGreater(shown, 1.9, "the notice stays up for two seconds")
        self.assertLess(shown, 4.0, "and then goes")

    def test_events_that_are_not_ports_leave_no_notice(self):
        self.start()
        # A node that is not a serial port, and a directory: neither is listed or announced.
        with open(os.path.join(self.devices.dev, "sda1"), "w"):
            pass
        os.mkdir(os.path.join(self.devices.dev, "input"))
        # A port that is created and removed at once is gone before it becomes due.
        self.devices.add_usb("ttyUSB5")
        self.devices.remove("ttyUSB5")
        time.sleep(6 * TICK)
        self.assertEqual(self.window.title(), RESTING)
        self.assertEqual(self.view.visible_names(1), ["ttyS0"])

    def test_burst_leaves_exactly_what_is_present(self):
        self.start()
        names = [f"ttyUSB{i}" for i in range(50)]
        for name in names:
            self.devices._class_entry(name)
        for name in names:  # 50 creations ...
            self.devices._pty_node(name)
        for name in names[::2]:  # ... and 25 deletions, all within a few milliseconds
            os.unlink(os.path.join(self.devices.dev, name))
        present = {"ttyS0", *names[1::2]}
        time.sleep(10 * TICK)
        listed = self.view.all_names(len(present))
        self.assertEqual(sorted(listed), sorted(present))
        self.assertEqual(len(listed), len(present))
        assert_list_length(self, len(present))


class LatePermissions(FakeTreeCase):
    """udev sets a new node's group and mode some time after the kernel made it. The
    program runs as an unprivileged user, so the mode decides whether a node is usable; a
    regular file stands in for the node, since a chmod of a bind-mounted pty is not seen
    on the /dev watch."""

    def setUp(self):
        super().setUp()
        self.devices.add_uart("ttyS0")
        self.node = os.path.join(self.devices.dev, "ttyUSB0")

    def chmod_node(self, mode):
        os.chmod(self.node, mode)

    def titles_for(self, seconds):
        """Every title seen while polling for `seconds`."""
        seen = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            title = self.window.title()
            if not seen or seen[-1] != title:
                seen.append(title)
            time.sleep(0.02)
        return seen

    def test_node_usable_only_after_its_mode_changes_is_listed_then(self):
        self.start(launcher={"user": 65534})
        self.assertEqual(self.view.visible_names(1), ["ttyS0"])
        self.devices._class_entry("ttyUSB0", driver=True, type_attr=False)
        # Root-owned 0600 as devtmpfs makes it: the program's user cannot open it.
        os.close(os.open(self.node, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o600))
        self.assertEqual(self.titles_for(0.7), [RESTING], "a node it cannot open is not listed")

        self.chmod_node(0o666)
        self.window.wait_title(lambda t: t == "\u2611  ttyUSB0", timeout=2)
        self.assertEqual(self.view.visible_names(2), ["ttyS0", "ttyUSB0"])

        # Later changes of a listed node leave it where it is, with no further notice.
        self.window.wait_title(lambda t: t == RESTING, timeout=5)
        self.chmod_node(0o600)
        self.chmod_node(0o666)
        self.assertEqual(self.titles_for(5 * TICK), [RESTING])
        self.assertEqual(self.view.visible_names(2), ["ttyS0", "ttyUSB0"])

    def test_node_created_usable_gives_one_entry_despite_mode_changes(self):
        self.start(launcher={"user": 65534})
        self.devices._class_entry("ttyUSB0", driver=True, type_attr=False)
        os.close(os.open(self.node, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o666))
        os.chmod(self.node, 0o666)  # udev re-applying the mode at once: a second event
        titles = self.titles_for(2 * TICK + 0.3)
        self.assertEqual(titles, [RESTING, "\u2611  ttyUSB0"])
        self.chmod_node(0o666)
        time.sleep(4 * TICK)
        self.assertEqual(self.view.visible_names(2), ["ttyS0", "ttyUSB0"])


class KernelQueueOverflow(FakeTreeCase):
    """More events than the kernel's inotify queue holds: the kernel drops the rest and
    says so with IN_Q_OVERFLOW, and the program rebuilds its list."""

    LIMIT = "/proc/sys/fs/inotify/max_queued_events"

    def read_all_names(self, count):
        """Every entry, a page at a time from the top. On a loaded machine a click now and
        then copies nothing within the reader's wait; such a page is read again."""
        self.window.key("Home")
        time.sleep(3 * TICK)
        names = []
        for top in range(0, count, 4):
            page = self.view.visible_names(4)
            for _ in range(3):
                if None not in page:
                    break
                page = self.view.visible_names(4)
            names[min(top, count - 4):] = page
            if top + 4 < count:
                self.window.key("Next")
                time.sleep(3 * TICK)
        return names

    def test_burst_past_a_tiny_kernel_queue_loses_no_port(self):
        with open(self.LIMIT) as f:
            saved = f.read().strip()
        try:
            # The limit is taken when the watcher makes its inotify instance, at the
            # window's first activation; it is put back as soon as that has happened.
            with open(self.LIMIT, "w") as f:
                f.write("16\n")
            self.devices.add_uart("ttyS0")
            self.start(settle=2 * TICK)
        finally:
            with open(self.LIMIT, "w") as f:
                f.write(saved + "\n")
        names = [f"ttyUSB{i}" for i in range(80)]
        for name in names:
            self.devices._class_entry(name)
        null = os.path.join(self.devices.real_dev, "null")
        for name in names:  # 80 creations in a tight loop
            os.symlink(null, os.path.join(self.devices.dev, name))
        present = ["ttyS0", *names]
        # Creations the kernel still queued after its overflow notice come in as arrivals;
        # the list is read once their last notice has gone.
        time.sleep(10 * TICK)
        self.window.wait_title(lambda t: t == RESTING, timeout=15)
        listed = self.read_all_names(len(present))
        self.assertEqual(sorted(listed), sorted(present))
        # And nothing twice.
        assert_list_length(self, len(present))


if __name__ == "__main__":
    unittest.main(verbosity=2)
