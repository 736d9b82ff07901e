"""Idle: processor time over a quiet interval, beside a bare GTK 3 window with no timer
(which costs next to nothing), and the wake-ups per second of every thread: none in any,
GTK 3's frame clock included, which must not tick while nothing changes. The bare window
with an empty 100 ms timer, and the previous build when one is given, run beside them for
reference; the previous build on an X server of its own, since one screen holds one
running program."""

import contextlib
import os
import time

from plovik_e2e.window import find_client_window
from plovik_e2e.xsession import XSession

from .launch import Launched
from .ports import ten_ports
from .procfs import CLK_TCK, cpu_snapshot, thread_names

THREADS = ("main", "player", "watcher")
# The program's own threads after the main one, in the order it starts them.
WORKERS = ["player", "watcher"]


def measure(session, plovik, bare, seconds, previous=None):
    """Processor time over `seconds` of quiet, every program running side by side, and the
    wake-ups per second of each thread. `previous`: another build of the program to measure
    beside this one."""
    with contextlib.ExitStack() as stack:
        devices = ten_ports()
        stack.callback(devices.close)
        other = stack.enter_context(XSession()) if previous else None
        launched = {}
        # The programs stop before the second X server does (callbacks run last in, first out).
        stack.callback(lambda: [program.stop() for program in launched.values()])
        launched["bare"] = Launched(session, [bare], "bare_window")
        launched["bare+timer"] = Launched(session, [bare, "--timer"], "bare_window")
        launched["plovik"] = Launched(session, [plovik], "plovik", wrapper=devices.launcher())
        if previous:
            launched["previous"] = Launched(other, [previous], os.path.basename(previous),
                                            wrapper=devices.launcher())
        for key, program in launched.items():
            find_client_window(other if key == "previous" else session, program.pid())
        # No tooltip of a window under the pointer, which would open and hold a timer.
        for display in (session, other) if other else (session,):
            display.run(["xdotool", "mousemove", "0", "0"])
        time.sleep(2.0)  # first activation done, threads started, caches warm
        pids = {k: p.pid() for k, p in launched.items()}
        _wait_for_pools(pids.values())
        before = {k: cpu_snapshot(p) for k, p in pids.items()}
        time.sleep(seconds)
        after = {k: cpu_snapshot(p) for k, p in pids.items()}
        # Named while the threads are still there to be read.
        names = {}
        for key, pid in pids.items():
            workers = WORKERS if key in ("plovik", "previous") else []
            names[key] = thread_names(pid, after[key]["tasks"], workers)
    out = {}
    for key in pids:
        a, b = before[key], after[key]
        span = b["at"] - a["at"]
        wakeups, thread_ms = {}, {}
        for tid, task in b["tasks"].items():
            old = a["tasks"].get(tid, {"switches": 0, "run_ns": 0})  # or new since
            wakeups[names[key][tid]] = (task["switches"] - old["switches"]) / span
            thread_ms[names[key][tid]] = (task["run_ns"] - old["run_ns"]) / 1e6
        out[key] = {"cpu_ms": sum(thread_ms.values()),
                    "tick_ms": (b["ticks"] - a["ticks"]) * 1000.0 / CLK_TCK,
                    "span": span, "wakeups": wakeups, "thread_ms": thread_ms,
                    "ended": len(set(a["tasks"]) - set(b["tasks"]))}
    return out


def _wait_for_pools(pids, limit=30.0):
    """Waits until no process of `pids` has a GLib thread pool worker ("pool-NAME") left, up
    to `limit` seconds. Such a worker, started for an asynchronous call at start-up (the
    connection to the system bus), ends by itself once it has been idle for 15 s; ending
    inside the interval, it would take its run time and its wake-ups out of the figures."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        pools = 0
        for pid in pids:
            for tid in os.listdir(f"/proc/{pid}/task"):
                try:
                    with open(f"/proc/{pid}/task/{tid}/comm") as f:
                        pools += f.read().startswith("pool-")
                except OSError:
                    pass  # a thread that ended meanwhile
        if not pools:
            return
        time.sleep(0.5)


def add_rows(table, idle, previous_label="previous build"):
    span = idle["plovik"]["span"]
    table.section(f"idle: {span:.0f} s with nothing happening, all side by side (baseline: a "
                  "bare GTK 3 window with no timer; scheduler run time from schedstat, "
                  "context switches from /proc/PID/task/TID/status)")
    ours, base = idle["plovik"]["cpu_ms"], idle["bare"]["cpu_ms"]
    extra = ours - base
    table.add("CPU time, scheduler run time", f"{ours:.2f} ms", f"{base:.2f} ms",
              ours / base if base else None, "", None)
    table.add("CPU time beyond the bare window", f"{extra:.2f} ms", "0 ms", None, "<= 1 ms",
              extra <= 1.0)
    timer = idle["bare+timer"]["cpu_ms"]
    table.add("  for reference: bare window with a 100 ms timer", f"{timer:.2f} ms",
              f"{base:.2f} ms", timer / base if base else None, "", None)
    if "previous" in idle:
        prev = idle["previous"]["cpu_ms"]
        table.add(f"  for reference: {previous_label}", f"{prev:.2f} ms", f"{timer:.2f} ms",
                  prev / timer if timer else None, "", None)
    if idle["plovik"]["ended"]:
        table.add("threads that ended during the interval (not counted above)",
                  f"{idle['plovik']['ended']}", f"{idle['bare']['ended']}", None, "", None)
    ours, base = idle["plovik"]["tick_ms"], idle["bare"]["tick_ms"]
    table.add("CPU time, utime+stime (10 ms ticks)", f"{ours:.0f} ms", f"{base:.0f} ms",
              ours / base if base else None, "", None)
    base_threads = idle["bare"]["thread_ms"]
    for name, value in sorted(idle["plovik"]["thread_ms"].items(),
                              key=lambda kv: THREADS.index(kv[0]) if kv[0] in THREADS else 9):
        base = base_threads.get(name)
        table.add(f"CPU time, {name} thread", f"{value:.2f} ms",
                  "" if base is None else f"{base:.2f} ms",
                  value / base if base else None, "", None)
    base_main = idle["bare"]["wakeups"].get("main", 0.0)
    previous = idle.get("previous", {}).get("wakeups", {})
    for name in THREADS:
        value = idle["plovik"]["wakeups"].get(name)
        if value is None:
            continue
        # At most one wake-up over the whole interval counts as none.
        goal, met = "0 /s", value * span <= 1.0
        base_cell = f"{base_main:.2f} /s" if name == "main" else ""
        table.add(f"wake-ups, {name} thread", f"{value:.2f} /s", base_cell, None, goal, met)
        if name in previous:
            table.add(f"  {previous_label}, {name} thread", f"{previous[name]:.2f} /s", "",
                      None, "", None)
    # GLib's and GTK's own threads (the GLib worker, GDBus): no wake-ups either.
    for name, value in sorted(idle["plovik"]["wakeups"].items()):
        if name.startswith("toolkit"):
            table.add(f"wake-ups, {name} thread", f"{value:.2f} /s", "", None, "0 /s",
                      value * span <= 1.0)
