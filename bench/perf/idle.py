"""Idle: processor time over a quiet interval, beside the bare window running an empty
100 ms timer, and the wake-ups per second of every thread."""

import time

from plovik_e2e.window import find_client_window

from .launch import Launched
from .ports import ten_ports
from .procfs import CLK_TCK, cpu_snapshot, thread_names

THREADS = ("main", "player", "watcher")


def measure(session, plovik, bare, seconds):
    """Processor time over `seconds` of quiet, both programs running side by side, and the
    wake-ups per second of each thread."""
    devices = ten_ports()
    base = Launched(session, [bare, "--timer"], "bare_window")
    ours = Launched(session, [plovik], "plovik", wrapper=devices.launcher())
    try:
        for launched in (base, ours):
            find_client_window(session, launched.pid())
        time.sleep(2.0)  # first activation done, threads started, caches warm
        pids = {"plovik": ours.pid(), "bare": base.pid()}
        before = {k: cpu_snapshot(p) for k, p in pids.items()}
        time.sleep(seconds)
        after = {k: cpu_snapshot(p) for k, p in pids.items()}
    finally:
        ours.stop()
        base.stop()
        devices.close()
    out = {}
    for key, pid in pids.items():
        a, b = before[key], after[key]
        span = b["at"] - a["at"]
        names = thread_names(pid, b["tasks"], ["player", "watcher"] if key == "plovik" else [])
        wakeups, thread_ms = {}, {}
        for tid, task in b["tasks"].items():
            if tid in a["tasks"]:
                wakeups[names[tid]] = (task["switches"] - a["tasks"][tid]["switches"]) / span
                thread_ms[names[tid]] = (task["run_ns"] - a["tasks"][tid]["run_ns"]) / 1e6
        out[key] = {"cpu_ms": (b["run_ns"] - a["run_ns"]) / 1e6,
                    "tick_ms": (b["ticks"] - a["ticks"]) * 1000.0 / CLK_TCK,
                    "span": span, "wakeups": wakeups, "thread_ms": thread_ms}
    return out


def add_rows(table, idle):
    span = idle["plovik"]["span"]
    table.section(f"idle: {span:.0f} s with nothing happening "
                  "(baseline: the bare window with an empty 100 ms timer)")
    ours, base = idle["plovik"]["cpu_ms"], idle["bare"]["cpu_ms"]
    r = ours / base if base else float("inf")
    table.add("CPU time, scheduler run time", f"{ours:.1f} ms", f"{base:.1f} ms", r, "<= 1.20",
              r <= 1.20)
    ours, base = idle["plovik"]["tick_ms"], idle["bare"]["tick_ms"]
    table.add("CPU time, utime+stime (10 ms ticks)", f"{ours:.0f} ms", f"{base:.0f} ms",
              ours / base if base else None, "", None)
    base_threads = idle["bare"]["thread_ms"]
    for name, value in sorted(idle["plovik"]["thread_ms"].items(),
                              key=lambda kv: THREADS.index(kv[0]) if kv[0] in THREADS else 9):
        base = base_threads.get(name)
        table.add(f"CPU time, {name} thread", f"{value:.1f} ms",
                  "" if base is None else f"{base:.1f} ms",
                  value / base if base else None, "", None)
    base_main = idle["bare"]["wakeups"].get("main", 0.0)
    for name in THREADS:
        value = idle["plovik"]["wakeups"].get(name)
        if value is None:
            continue
        goal, met, base_cell, ratio = "", None, "", None
        if name == "main":
            base_cell, ratio = f"{base_main:.1f} /s", value / base_main if base_main else None
        if name == "player":
            goal, met = "10 /s (100 ms sleep)", value <= 11
        if name == "watcher":
            goal, met = "~0 /s (blocks)", value < 0.1
        table.add(f"wake-ups, {name} thread", f"{value:.2f} /s", base_cell, ratio, goal, met)
    for name, value in sorted(idle["plovik"]["wakeups"].items()):
        if name.startswith("toolkit"):
            table.add(f"wake-ups, {name}", f"{value:.2f} /s", "", None, "", None)
