"""Start-up: exec to the window mapped, seen from outside through X (MapNotify on the root,
selected before the exec), beside a bare GTK+ 2 window of the same size with one label."""

import statistics
import subprocess
import time

from Xlib import X
from Xlib import display as xdisplay
from Xlib import error as xerror

from .xevents import next_event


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


def measure(session, plovik, bare, runs):
    """Medians (s) of exec -> mapped, the two programs taken in turn after one warm-up each."""
    for argv in ([plovik], [bare]):
        time_to_map(session, argv)
    ours, base = [], []
    for _ in range(runs):
        ours.append(time_to_map(session, [plovik]))
        time.sleep(0.1)
        base.append(time_to_map(session, [bare]))
        time.sleep(0.1)
    return statistics.median(ours), statistics.median(base)


def add_rows(table, startup, runs):
    table.section(f"start-up: exec -> window mapped, median of {runs} runs "
                  "(baseline: bare GTK+ 2 window 150x81, one label)")
    r = startup[0] / startup[1]
    table.add("exec -> MapNotify", f"{startup[0] * 1000:.1f} ms", f"{startup[1] * 1000:.1f} ms",
              r, "<= 1.10", r <= 1.10)
