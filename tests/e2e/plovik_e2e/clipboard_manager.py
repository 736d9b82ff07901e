"""Clipboard managers on the X session: the real one of Xfce's settings daemon, and a
silent one of our own that owns the CLIPBOARD_MANAGER selection, writes down what it is
asked and never answers."""

import os
import shutil
import signal
import subprocess
import threading
import time

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event as xevent

MANAGER_SELECTION = "CLIPBOARD_MANAGER"
START_TIMEOUT = 30.0


def manager_owner(session):
    """The window that owns CLIPBOARD_MANAGER, or 0 when none does."""
    dpy = xdisplay.Display(session.display)
    try:
        owner = dpy.get_selection_owner(dpy.intern_atom(MANAGER_SELECTION))
        # python-xlib gives X.NONE as a bare 0, any other owner as a window object.
        return owner if isinstance(owner, int) else owner.id
    finally:
        dpy.close()


class SilentManager(threading.Thread):
    """Owns CLIPBOARD_MANAGER on `session` and records every request made to it as
    (target, [targets named in the request's property] or None), reading the property
    while the requestor still has it. Use as a context manager."""

    def __init__(self, session):
        super().__init__(daemon=True)
        self.session = session
        self.requests = []
        self.asked = threading.Event()
        self._dpy = xdisplay.Display(session.display)
        self._selection = self._dpy.intern_atom(MANAGER_SELECTION)
        self._win = self._dpy.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self._win.set_selection_owner(self._selection, X.CurrentTime)
        self._dpy.sync()
        if self._dpy.get_selection_owner(self._selection) != self._win:
            raise RuntimeError("another clipboard manager runs")

    def __enter__(self):
        self.start()
        return self

    def run(self):
        while True:
            ev = self._dpy.next_event()
            if ev.type == X.ClientMessage and ev.window == self._win:
                return
            if ev.type == X.SelectionRequest and ev.selection == self._selection:
                self.requests.append((self._dpy.get_atom_name(ev.target), self._targets(ev)))
                self.asked.set()

    def _targets(self, ev):
        if ev.property == X.NONE:
            return None
        try:
            prop = ev.requestor.get_full_property(ev.property, Xatom.ATOM)
        except Exception:  # the requestor is gone already
            return None
        return None if prop is None else [self._dpy.get_atom_name(a) for a in prop.value]

    def __exit__(self, *exc):
        # Wake the reader with a message to its own window, from another connection.
        other = xdisplay.Display(self.session.display)
        try:
            window = other.create_resource_object("window", self._win.id)
            message = xevent.ClientMessage(window=window, client_type=Xatom.STRING,
                                           data=(8, b"\0" * 20))
            window.send_event(message)
            other.sync()
        finally:
            other.close()
        self.join(timeout=10)
        self._dpy.close()
        return False


def xfsettingsd_available():
    missing = [p for p in ("xfsettingsd", "dbus-run-session") if shutil.which(p) is None]
    if missing:
        return False, "not installed: " + ", ".join(missing)
    return True, ""


class XfceManager:
    """Xfce's settings daemon on `session`, which keeps the clipboard for programs that
    end, on a session bus of its own; ready once it owns CLIPBOARD_MANAGER."""

    def __init__(self, session):
        self.session = session
        self._proc = None

    def __enter__(self):
        self._log = open(os.path.join(self.session.env["HOME"],
                                      f"xfsettingsd-{time.monotonic_ns()}.log"), "wb")
        # Its own process group: the bus and the services it starts go with it.
        self._proc = subprocess.Popen(
            ["dbus-run-session", "--", "xfsettingsd", "--disable-wm-check"],
            env=self.session.env, stdin=subprocess.DEVNULL, stdout=self._log,
            stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.monotonic() + START_TIMEOUT
        while manager_owner(self.session) == 0:
            if self._proc.poll() is not None or time.monotonic() > deadline:
                self.__exit__(None, None, None)
                raise RuntimeError("xfsettingsd did not take CLIPBOARD_MANAGER")
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        if self._proc is not None:
            try:
                os.killpg(self._proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self._proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self._proc.pid, signal.SIGKILL)
                self._proc.wait()
            self._proc = None
        # The manager's claim ends with its connection: wait for that, so the next test
        # starts without one.
        deadline = time.monotonic() + 10
        while manager_owner(self.session) != 0 and time.monotonic() < deadline:
            time.sleep(0.05)
        self._log.close()
        return False
