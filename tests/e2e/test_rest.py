"""The window at rest: with nothing happening, neither the GUI thread nor the player thread
wakes, nothing on the window changes, and a port plugged in after a long rest is shown
and announced all the same."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import (FakeTreeCase, setUpModule,  # noqa: E402,F401
                             tearDownModule)
from plovik_e2e.procfs import read_status  # noqa: E402

RESTING = "TTY ports :"
REST_SECONDS = 3.0


def context_switches(pid):
    """Context switches so far of each thread of `pid`, by thread id, with the threads'
    creation order: the main thread first, the workers (player, then watcher) last."""
    out = {}
    for tid in map(int, os.listdir(f"/proc/{pid}/task")):
        try:
            status = read_status(f"/proc/{pid}/task/{tid}/status")
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                start = int(f.read().rsplit(")", 1)[1].split()[19])
        except OSError:
            continue  # a thread that ended meanwhile
        out[tid] = (start, int(status["voluntary_ctxt_switches"]) +
                    int(status["nonvoluntary_ctxt_switches"]))
    return out


class AtRest(FakeTreeCase):
    def setUp(self):
        super().setUp()
        self.devices.add_uart("ttyS0")
        self.devices.add_usb("ttyUSB0")

    def test_no_thread_wakes_at_rest_and_a_later_arrival_is_shown(self):
        self.start()
        pid = self.program.window_pid()
        # Read by clicking, so before the rest: each click flashes its row for a tick.
        names = self.view.visible_names(2)
        self.assertEqual(names, ["ttyS0", "ttyUSB0"])
        # Park the pointer away from the window, so no tooltip timer runs.
        self.session.run(["xdotool", "mousemove", "0", "0"], check=True)
        time.sleep(1.0)

        before = context_switches(pid)
        time.sleep(REST_SECONDS)
        after = context_switches(pid)
        workers = sorted((t for t in before if t != pid), key=lambda t: before[t])[-2:]
        self.assertEqual(len(workers), 2, "the player and the watcher run")
        woken = {tid: after[tid][1] - before[tid][1] for tid in [pid, *workers]}
        # A 100 ms tick or poll would show 30 here; one or two are left for the X server and
        # the window manager, which may still say something to a quiet window.
        for tid, label in zip([pid, *workers], ("GUI", "player", "watcher")):
            self.assertLessEqual(woken[tid], 2, f"the {label} thread woke {woken[tid]} times "
                                 f"in {REST_SECONDS:g} s of rest")
        self.assertEqual(self.window.title(), RESTING)
        self.assertEqual(self.view.visible_names(2), names)

        # Woken by the watcher alone, the tick applies the arrival, shows its notice, puts
        # the notice away after two seconds and then rests again.
        self.devices.add_usb("ttyUSB1")
        self.window.wait_title(lambda t: t == "\u2611  ttyUSB1", timeout=2)
        self.assertEqual(self.view.visible_names(3), ["ttyS0", "ttyUSB0", "ttyUSB1"])
        self.window.wait_title(lambda t: t == RESTING, timeout=5)

        # And a departure after the next rest, which is due at once.
        time.sleep(1.0)
        self.devices.remove("ttyUSB0")
        self.window.wait_title(lambda t: t == "\u2612  ttyUSB0", timeout=2)
        self.assertEqual(self.view.visible_names(2), ["ttyS0", "ttyUSB1"])


if __name__ == "__main__":
    unittest.main()
