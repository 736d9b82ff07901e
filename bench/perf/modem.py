"""ModemManager: how long a port's tooltip takes to show when the system bus holds a
ModemManager that never answers, beside the same with no system bus at all. The time runs
from the pointer's arrival on the row (a motion sent through XTest) to the map of the
tooltip's window, seen through SubstructureNotify on the root; GTK's own tooltip delay is
in both."""

import shutil
import statistics
import tempfile
import time

from Xlib import X
from Xlib import display as xdisplay
from Xlib.ext import xtest

from plovik_e2e.fakedev import FakeDevices
from plovik_e2e.listview import ListReader
from plovik_e2e.system_bus import (FakeModemManager, PrivateSystemBus,
                                   system_bus_available, with_bus_dir)
from plovik_e2e.window import find_client_window

from .launch import Launched
from .memory import line_height
from .xevents import next_event

MODEM_PORT = "ttyACM0"
OTHER_PORT = "ttyACM1"
# The modem's port is the first row the fake tree lists.
ROW = 2
X_IN_ROW = 75
# GTK hides a tooltip when the pointer leaves and keeps its browse mode (the next tooltip
# at once) for 500 ms after: each hover starts after both.
REST_S = 1.2
GOAL = 1.05


class TooltipClock:
    """Hovers over one point of a window and times the tooltip that maps."""

    def __init__(self, session, wid):
        self.dpy = xdisplay.Display(session.display)
        self.root = self.dpy.screen().root
        self.win = self.dpy.create_resource_object("window", wid)
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.dpy.sync()

    def _move(self, x, y):
        xtest.fake_input(self.dpy, X.MotionNotify, x=x, y=y)
        self.dpy.sync()

    def _drain(self):
        while self.dpy.pending_events():
            self.dpy.next_event()

    def hover_ms(self, x, y, timeout=10.0):
        """Milliseconds from the motion onto client (x, y) to the next override-redirect
        window mapped."""
        self._move(0, 0)
        time.sleep(REST_S)
        at = self.root.translate_coords(self.win, x, y)
        self._drain()
        start = time.monotonic()
        self._move(at.x, at.y)
        deadline = start + timeout
        while True:
            event, when = next_event(self.dpy, deadline)
            if event.type == X.MapNotify and event.override:
                return (when - start) * 1000

    def close(self):
        self.dpy.close()


def hover_times(session, plovik, devices, bus_dir, h, hovers, asked=None):
    """Milliseconds of `hovers` tooltips of row ROW, after one left out, the program started
    among `devices` with `bus_dir` as its /run/dbus; `h` is the row font's line height."""
    ours = Launched(session, [plovik], "plovik",
                    wrapper=with_bus_dir(devices.launcher(), bus_dir))
    clock = None
    try:
        wid = find_client_window(session, ours.pid())
        if asked:
            asked()  # the program's question is on the bus, and its answer held back
        clock = TooltipClock(session, wid)
        time.sleep(1.0)
        y = ListReader(session, None, h).row_y(ROW)
        clock.hover_ms(X_IN_ROW, y)  # the first tooltip also loads its fonts
        return [clock.hover_ms(X_IN_ROW, y) for _ in range(hovers)]
    finally:
        if clock:
            clock.close()
        ours.stop()


def measure(session, plovik, probe, hovers):
    """(no bus, silent ModemManager) lists of milliseconds, or None with the reason where no
    private system bus can run here. `probe` prints the row font's line height."""
    ok, why = system_bus_available()
    if not ok:
        return None, why
    h = line_height(probe)
    devices = FakeDevices()
    empty = tempfile.mkdtemp(prefix="plovik-nobus-")
    bus = fake = None
    try:
        devices.add_usb(MODEM_PORT)
        devices.add_usb(OTHER_PORT)
        bare = hover_times(session, plovik, devices, empty, h, hovers)
        bus = PrivateSystemBus()
        fake = FakeModemManager(bus, MODEM_PORT, hold=True)
        silent = hover_times(session, plovik, devices, bus.dir, h, hovers,
                         asked=lambda: fake.expect("asked"))
        if fake.said("answered"):
            raise RuntimeError("the fake ModemManager answered while it was to stay silent")
        return (bare, silent), ""
    finally:
        if fake:
            fake.close()
        if bus:
            bus.close()
        shutil.rmtree(empty, ignore_errors=True)
        devices.close()


def add_rows(table, measured, why, hovers):
    table.section(f"ModemManager: pointer on a row -> its tooltip mapped (GTK's delay "
                  f"included), median of {hovers} hovers")
    if measured is None:
        table.add(f"not measured: {why}", "", "", None, "", None)
        return
    bare, silent = measured
    b, s = statistics.median(bare), statistics.median(silent)
    table.add("a port's tooltip, ModemManager on the bus never answering",
              f"{s:.1f} ms", f"{b:.1f} ms (no bus)", s / b, f"<= {GOAL:.2f}", s / b <= GOAL)
    table.add("  the slowest hover of each", f"{max(silent):.1f} ms", f"{max(bare):.1f} ms",
              max(silent) / max(bare), "", None)
