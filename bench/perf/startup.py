"""Start-up: exec to the window mapped, seen from outside through X (MapNotify on the root,
selected before the exec), beside a bare GTK 3 window of the same size with one label;
with a previous build given, it and its own bare window beside them in the
same rounds."""

import statistics
import subprocess
import time

from Xlib import X
from Xlib import display as xdisplay
from Xlib import error as xerror

from .xevents import next_event

GOAL = 1.20
# The first GTK 3 client of an X server loads Mesa (libGL, LLVM) to choose its visuals and
# leaves the choice on the root window (GDK_VISUALS), which later clients read: about twice
# the time and three times the memory of a later start. Each program starts this often
# before the measured runs.
WARM_UPS = 2
# What the table calls a previous build and its bare window unless told otherwise.
PREVIOUS_NAMES = {"previous": "previous build", "previous bare": "its bare window"}


def window_pid(dpy, win, pid_atom):
    try:
        prop = win.get_full_property(pid_atom, X.AnyPropertyType)
    except xerror.XError:
        return None
    return None if prop is None or not len(prop.value) else int(prop.value[0])


def time_to_map(session, argv, timeout=20.0):
    """Seconds from just before the exec of `argv` to the MapNotify, on the root, of its
    top-level window (its window manager frame under openbox)."""
    dpy = xdisplay.Display(session.display)
    try:
        root = dpy.screen().root
        pid_atom = dpy.intern_atom("_NET_WM_PID")
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        dpy.sync()
        frames = {}  # frame window id -> the client window reparented into it
        start = time.monotonic()
        proc = subprocess.Popen(argv, env=session.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = start + timeout
            while True:
                event, at = next_event(dpy, deadline)
                if event.type == X.ReparentNotify:
                    frames[event.parent.id] = event.window
                elif event.type == X.MapNotify:
                    client = frames.get(event.window.id, event.window)
                    if window_pid(dpy, client, pid_atom) == proc.pid:
                        return at - start
        finally:
            if proc.poll() is None:
                proc.terminate()
            proc.wait(timeout=10)
    finally:
        dpy.close()


def medians(session, programs, runs):
    """{key: median seconds of exec -> mapped} of `programs` ({key: argv}), after WARM_UPS
    starts of each. Every round starts each program once, the order turned by one from a
    round to the next: on a busy machine the later of starts in a row is measurably slower,
    which would otherwise fall on one of them only."""
    keys = list(programs)
    for _ in range(WARM_UPS):
        for key in keys:
            time_to_map(session, programs[key])
    times = {key: [] for key in keys}
    for i in range(runs):
        shift = i % len(keys)
        for key in keys[shift:] + keys[:shift]:
            times[key].append(time_to_map(session, programs[key]))
            time.sleep(0.1)
    return {key: statistics.median(values) for key, values in times.items()}


def measure(session, plovik, bare, runs, previous=None, previous_bare=None):
    programs = {"plovik": [plovik], "bare": [bare]}
    if previous:
        programs["previous"] = [previous]
    if previous_bare:
        programs["previous bare"] = [previous_bare]
    return medians(session, programs, runs)


def add_rows(table, startup, runs, names=None):
    """`names`: what the table calls the previous build and its bare window."""
    names = names or PREVIOUS_NAMES
    table.section(f"start-up: exec -> window mapped, median of {runs} runs after "
                  f"{WARM_UPS} warm-up starts of each (baseline: bare GTK 3 window 150x81, "
                  "one label, C++)")
    ms = {key: value * 1000 for key, value in startup.items()}
    r = ms["plovik"] / ms["bare"]
    table.add("exec -> MapNotify", f"{ms['plovik']:.1f} ms", f"{ms['bare']:.1f} ms", r,
              f"<= {GOAL:.2f}", r <= GOAL)
    if "previous" not in ms:
        return
    old, old_bare = names["previous"], names["previous bare"]
    table.section(f"start-up, the GTK 3 build beside the {old} (same rounds)")
    table.add(f"exec -> MapNotify: GTK 3 build (baseline: {old})", f"{ms['plovik']:.1f} ms",
              f"{ms['previous']:.1f} ms", ms["plovik"] / ms["previous"], "", None)
    if "previous bare" in ms:
        table.add(f"  bare GTK 3 window (baseline: {old_bare})", f"{ms['bare']:.1f} ms",
                  f"{ms['previous bare']:.1f} ms", ms["bare"] / ms["previous bare"], "", None)
        table.add(f"  {old} (baseline: {old_bare})", f"{ms['previous']:.1f} ms",
                  f"{ms['previous bare']:.1f} ms", ms["previous"] / ms["previous bare"], "",
                  None)
