"""What every end-to-end module shares: one X session (Xvfb and openbox) for the module,
and test cases that run the program in a private mount namespace over a fake device tree.

A test module imports `setUpModule` and `tearDownModule` from here so unittest finds them;
a module that wants another window manager calls `start_session` from its own
`setUpModule`.
"""

import os
import subprocess
import time
import unittest

from .fakedev import FakeDevices, namespaces_available
from .listview import TICK, ListReader
from .program import Program
from .xsession import XSession

_session = None


def start_session(window_manager="openbox"):
    global _session
    _session = XSession(window_manager=window_manager).__enter__()


def setUpModule():
    start_session()


def tearDownModule():
    global _session
    if _session is not None:
        _session.__exit__(None, None, None)
        _session = None


def line_height():
    """h of the row font as Pango measures it, independently of the program."""
    probe = os.environ["PLOVIK_LINE_HEIGHT_PROBE"]
    return int(subprocess.run([probe], capture_output=True, text=True, check=True).stdout)


class FakeTreeCase(unittest.TestCase):
    """A test with its own fake TTY tree (`self.devices`), skipped with the reason where no
    private mount namespace can be made."""

    def setUp(self):
        ok, why = namespaces_available()
        if not ok:
            self.skipTest(why)
        self.session = _session
        self.devices = FakeDevices()
        self.addCleanup(lambda: self.devices.close())

    def start(self, launcher=None, env=None, stdout=None, settle=4 * TICK, args=()):
        """Starts the program (with `args`) over the fake tree and waits for its window and
        its first activation; `settle` leaves time for the first ticks after it. Sets
        self.program, self.window and self.view."""
        # One program per display at a time, as on a desktop: a second one would only bring
        # the first one's window forward.
        if getattr(self, "program", None) is not None:
            self.program.stop()
        wrapper = self.devices.launcher(**(launcher or {}))
        self.program = Program(self.session, wrapper=wrapper, env=env, stdout=stdout,
                               args=args).start()
        self.addCleanup(self.program.stop)
        self.window = self.program.wait_window()
        self.window.wait_ready()
        self.h = line_height()
        self.view = ListReader(self.session, self.window, self.h)
        time.sleep(settle)
        return self.program

    def close_window(self):
        """The desktop's close request; returns the exit status."""
        self.session.run(["wmctrl", "-i", "-c", hex(self.window.wid)], check=True)
        return self.program.wait_exit()
