"""One window per X display: a second start brings the running window to the front and
exits; a start after the running one is gone, or on another display, opens its own."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e import base  # noqa: E402
from plovik_e2e.base import setUpModule, tearDownModule  # noqa: E402,F401
from plovik_e2e.program import Program, program_path  # noqa: E402
from plovik_e2e.xsession import XSession  # noqa: E402

from Xlib import Xatom, display as xdisplay  # noqa: E402

BANNER = ["Plovik Utility", "Copyright (c) 2025 the Plovik developers", "build: 9-jan-2025"]


def plovik_windows(session):
    """The managed windows of the program on `session`, by their WM_CLASS."""
    dpy = xdisplay.Display(session.display)
    try:
        root = dpy.screen().root
        reply = root.get_full_property(dpy.intern_atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        found = []
        for wid in (reply.value if reply else []):
            klass = dpy.create_resource_object("window", wid).get_wm_class()
            if klass and klass[0] == "plovik":
                found.append(wid)
        return found
    finally:
        dpy.close()


def active_window(session):
    dpy = xdisplay.Display(session.display)
    try:
        reply = dpy.screen().root.get_full_property(dpy.intern_atom("_NET_ACTIVE_WINDOW"),
                                                    Xatom.WINDOW)
        return reply.value[0] if reply else None
    finally:
        dpy.close()


def wait_for(predicate, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.02)
    return predicate()


class OneWindowPerDisplay(base.FakeTreeCase):
    def other_window_in_front(self):
        """Another program's window, active in front of ours until the test ends."""
        other = subprocess.Popen(["xmessage", "-center", "other window"], env=self.session.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.kill(), other.wait()))
        self.assertTrue(wait_for(lambda: active_window(self.session) not in
                                 (None, 0, self.window.wid)), "the other window took the focus")

    def second_start(self, args=(), session=None, trace=None):
        """Runs the program again on the display and returns its result. With `trace` a
        file name, strace writes there the files and inotify instances it opened."""
        session = session or self.session
        command = [program_path(), *args]
        if trace:
            command = ["strace", "-f", "-qq", "-o", trace,
                       "-e", "trace=open,openat,inotify_init,inotify_init1"] + command
        return subprocess.run(command, env=session.env, capture_output=True, text=True,
                              timeout=30)

    def check_activated_instead(self, result):
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), BANNER)
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertIn(f"already running on {self.session.display}", lines[0])
        self.assertTrue(wait_for(lambda: active_window(self.session) == self.window.wid),
                        "the running window was brought to the front")
        self.assertEqual(plovik_windows(self.session), [self.window.wid], "no second window")

    def test_second_start_brings_the_running_window_to_the_front(self):
        self.start(settle=0)
        for args in ([], ["--geometry=+0+0"]):
            with self.subTest(args=args):
                place = self.window.geometry()
                self.other_window_in_front()
                self.check_activated_instead(self.second_start(args))
                self.assertEqual(self.window.geometry(), place, "the window did not move")
        self.assertIsNone(self.program.proc.poll(), "the first one runs on")

    def test_second_start_touches_no_port_and_no_sound(self):
        self.start(settle=0)
        with tempfile.TemporaryDirectory() as scratch:
            trace = os.path.join(scratch, "trace")
            self.check_activated_instead(self.second_start(trace=trace))
            with open(trace) as f:
                calls = f.read()
        self.assertIn("libgtk", calls, "the trace shows what the start opened")
        for mark in ("/sys/class/tty", "/dev/tty", "libasound", "inotify_init"):
            self.assertNotIn(mark, calls)

    def test_start_after_the_running_one_was_killed(self):
        self.start(settle=0)
        os.kill(self.program.window_pid(), signal.SIGKILL)
        self.program.proc.wait(timeout=10)  # the launcher ends with the program
        again = Program(self.session, wrapper=self.devices.launcher()).start()
        self.addCleanup(again.stop)
        window = again.wait_window()
        window.wait_ready()
        self.assertEqual(plovik_windows(self.session), [window.wid])
        self.assertIsNone(again.proc.poll())
        self.assertNotIn("already running", again.stderr())

    def test_starts_at_the_same_moment_leave_one_window(self):
        for attempt in range(5):
            with self.subTest(attempt=attempt):
                starts = [Program(self.session, wrapper=self.devices.launcher())
                          for _ in range(2)]
                for program in starts:
                    program.start()
                    self.addCleanup(program.stop)
                self.assertTrue(wait_for(lambda: any(p.proc.poll() is not None
                                                     for p in starts), timeout=20),
                                "one of the two gave way")
                ended = [p for p in starts if p.proc.poll() is not None]
                running = [p for p in starts if p.proc.poll() is None]
                self.assertEqual((len(ended), len(running)), (1, 1))
                self.assertEqual(ended[0].proc.returncode, 0)
                self.assertIn("already running", ended[0].stderr())
                window = running[0].wait_window()
                self.assertTrue(wait_for(lambda: plovik_windows(self.session) == [window.wid]))
                for program in starts:
                    program.stop()

    def test_other_display_gets_its_own_window(self):
        self.start(settle=0)
        with XSession() as other:
            there = Program(other, wrapper=self.devices.launcher()).start()
            try:
                window = there.wait_window()
                window.wait_ready()
                self.assertEqual(plovik_windows(other), [window.wid])
                self.assertEqual(plovik_windows(self.session), [self.window.wid])
                self.assertIsNone(there.proc.poll())
                self.assertIsNone(self.program.proc.poll())
                self.assertNotIn("already running", there.stderr())
            finally:
                there.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
