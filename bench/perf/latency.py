"""Latency: a device node created (or removed) in the fake /dev, then the new window title
seen through PropertyNotify on _NET_WM_NAME, beside the floor the tick sets."""

import os
import random
import shutil
import statistics
import time

from Xlib import X
from Xlib import display as xdisplay

from plovik_e2e.window import find_client_window

from .launch import Launched
from .ports import ten_ports
from .xevents import next_event

ARRIVAL = "\u2611  "
DEPARTURE = "\u2612  "
TICK_MS = 100.0
CREATE_DELAY_MS = 100.0
PORT = "ttyUSB9"
# Woken by the watcher, the tick applies a departure at once and an arrival at its due
# time: the floors are the settling delay and nothing, and these the goals above them.
GOALS = {"arrival": {"mean": CREATE_DELAY_MS + 5, "p99": 120.0},
         "departure": {"mean": 5.0, "p99": 20.0}}


class TitleWatch:
    """PropertyNotify events of one window's _NET_WM_NAME."""

    def __init__(self, session, wid):
        self.dpy = xdisplay.Display(session.display)
        self.win = self.dpy.create_resource_object("window", wid)
        self.name_atom = self.dpy.intern_atom("_NET_WM_NAME")
        self.utf8 = self.dpy.intern_atom("UTF8_STRING")
        self.win.change_attributes(event_mask=X.PropertyChangeMask)
        self.dpy.sync()

    def drain(self):
        while self.dpy.pending_events():
            self.dpy.next_event()

    def title(self):
        prop = self.win.get_full_property(self.name_atom, self.utf8)
        value = b"" if prop is None else prop.value
        return value.decode("utf-8") if isinstance(value, bytes) else str(value)

    def wait_for(self, text, timeout=5.0):
        """The time the title became `text`."""
        deadline = time.monotonic() + timeout
        while True:
            event, at = next_event(self.dpy, deadline)
            if event.type == X.PropertyNotify and event.atom == self.name_atom:
                if self.title() == text:
                    return at

    def close(self):
        self.dpy.close()


def measure(session, plovik, pairs, seed):
    """Milliseconds from a node's creation (removal) in the fake /dev to the arrival
    (departure) title, over `pairs` plug-unplug cycles at random phases of the tick."""
    rng = random.Random(seed)
    devices = ten_ports()
    ours = Launched(session, [plovik], "plovik", wrapper=devices.launcher())
    arrivals, departures = [], []
    watch = None
    node = os.path.join(devices.dev, PORT)
    try:
        wid = find_client_window(session, ours.pid())
        watch = TitleWatch(session, wid)
        time.sleep(0.5)
        for _ in range(pairs):
            # The class entry first and the node last, as the kernel does; the node is a
            # link to a pseudo-terminal slave reached through the namespace's real /dev.
            devices.add_class_only(PORT)
            master, slave = os.openpty()
            slave_path = os.ttyname(slave)
            os.close(slave)
            os.chmod(slave_path, 0o666)
            target = os.path.join(devices.real_dev, os.path.relpath(slave_path, "/dev"))
            try:
                time.sleep(rng.uniform(0, TICK_MS / 1000))
                watch.drain()
                start = time.monotonic()
                os.symlink(target, node)
                arrivals.append((watch.wait_for(ARRIVAL + PORT) - start) * 1000)

                time.sleep(rng.uniform(0, TICK_MS / 1000))
                watch.drain()
                start = time.monotonic()
                os.unlink(node)
                departures.append((watch.wait_for(DEPARTURE + PORT) - start) * 1000)
            finally:
                if os.path.lexists(node):
                    os.unlink(node)
                shutil.rmtree(os.path.join(devices.tty_class, PORT), ignore_errors=True)
                os.close(master)
    finally:
        if watch:
            watch.close()
        ours.stop()
        devices.close()
    return arrivals, departures


def percentile(values, p):
    """Nearest-rank percentile."""
    ordered = sorted(values)
    rank = max(1, -(-len(ordered) * p // 100))
    return ordered[int(rank) - 1]


def add_rows(table, arrivals, departures, previous=None,
             previous_label="previous build"):
    """Rows for this build's latencies; `previous`, when given, is (arrivals, departures)
    of the previous build measured in the same run."""
    table.section(f"event latency: node in the fake /dev -> title through PropertyNotify, "
                  f"{len(arrivals)} + {len(departures)} events at random phases "
                  "(monotonic clock; baseline: the event's due time)")
    for index, (label, values, floor) in enumerate((("arrival", arrivals, CREATE_DELAY_MS),
                                                    ("departure", departures, 0.0))):
        goals = GOALS[label]
        mean = statistics.fmean(values)
        med, p99 = statistics.median(values), percentile(values, 99)
        table.add(f"{label} mean", f"{mean:.1f} ms", f"{floor:.0f} ms", None,
                  f"<= {goals['mean']:.0f} ms", mean <= goals["mean"])
        table.add(f"{label} median", f"{med:.1f} ms", f"{floor:.0f} ms", None, "", None)
        table.add(f"{label} p99", f"{p99:.1f} ms", f"{floor:.0f} ms", None,
                  f"<= {goals['p99']:.0f} ms", p99 <= goals["p99"])
        if previous:
            old = previous[index]
            table.add(f"  {previous_label}: {label} mean / median / p99",
                      f"{statistics.fmean(old):.1f} / {statistics.median(old):.1f} / "
                      f"{percentile(old, 99):.1f} ms", "", None, "", None)
