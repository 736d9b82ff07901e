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

from Xlib import X, Xatom, display as xdisplay  # noqa: E402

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


class Holder:
    """Another X client that holds the program's claim on screen 0 the way a first start
    does while it is still coming up: its unmapped window owns the selection, and names
    the window to activate only when told to."""

    def __init__(self, session):
        self.dpy = xdisplay.Display(session.display)
        root = self.dpy.screen().root
        self.window = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.window.set_selection_owner(self.dpy.intern_atom("_PLOVIK_S0"), X.CurrentTime)
        self.dpy.sync()

    def publish(self, wid):
        self.window.change_property(self.dpy.intern_atom("_PLOVIK_WINDOW"), Xatom.WINDOW, 32,
                                    [wid])
        self.dpy.sync()

    def close(self):
        self.dpy.close()


def xmessage(session, text):
    """A window of another program, and its id once it is mapped."""
    proc = subprocess.Popen(["xmessage", "-name", text, text], env=session.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wid = None
    deadline = time.monotonic() + 10
    while wid is None and time.monotonic() < deadline:
        listing = session.run(["wmctrl", "-l"]).stdout.splitlines()
        wid = next((int(line.split()[0], 16) for line in listing if line.endswith(text)), None)
        time.sleep(0.02)
    if wid is None:
        proc.kill()
        raise AssertionError(f"xmessage {text!r} did not show")
    return proc, wid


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
        env = dict(session.env)
        if trace:
            command = ["strace", "-f", "-qq", "-o", trace,
                       "-e", "trace=open,openat,inotify_init,inotify_init1"] + command
            # LeakSanitizer refuses to run under ptrace and aborts the program.
            if "ASAN_OPTIONS" in env:
                env["ASAN_OPTIONS"] += ":detect_leaks=0"
        return subprocess.run(command, env=env, capture_output=True, text=True, timeout=30)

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

    def test_start_while_the_first_is_still_coming_up(self):
        """A first start holds the claim but has not shown its window yet: a second start
        waits for the window, or takes over when the first one ends meanwhile."""
        published = xmessage(self.session, "published")
        self.addCleanup(lambda: (published[0].kill(), published[0].wait()))
        front = xmessage(self.session, "in front")
        self.addCleanup(lambda: (front[0].kill(), front[0].wait()))
        self.assertTrue(wait_for(lambda: active_window(self.session) == front[1]))

        holder = Holder(self.session)
        self.addCleanup(holder.close)
        later = Program(self.session, wrapper=self.devices.launcher()).start()
        self.addCleanup(later.stop)
        time.sleep(0.5)
        self.assertIsNone(later.proc.poll(), "it waits for the window")
        holder.publish(published[1])
        self.assertEqual(later.wait_exit(), 0)
        self.assertIn("brought to the front", later.stderr())
        self.assertTrue(wait_for(lambda: active_window(self.session) == published[1]))

        # The holder goes without ever naming a window: the waiting start takes over.
        holder = Holder(self.session)
        successor = Program(self.session, wrapper=self.devices.launcher()).start()
        self.addCleanup(successor.stop)
        time.sleep(0.5)
        holder.close()
        window = successor.wait_window()
        window.wait_ready()
        self.assertEqual(plovik_windows(self.session), [window.wid])
        self.assertNotIn("already running", successor.stderr())

    def test_holder_that_never_shows_a_window(self):
        holder = Holder(self.session)
        self.addCleanup(holder.close)
        result = self.second_start()
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.splitlines(), BANNER)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertIn("has not appeared", result.stderr)
        self.assertEqual(plovik_windows(self.session), [])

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
