"""Storm and polling: the device watcher on a busy desktop, on the real program over a fake
/dev.

  storm   for 0, 1000, 5000 and 10000 unrelated /dev events (half creations, half deletions
          of nodes without a class entry) queued in front of it, the time from a port's node
          appearing to its arrival title, beside the figure with no events in front;
  polling the processor time and wake-ups of the watcher thread over a quiet /dev of about
          300 entries, polling it (the program runs as a user whose inotify instances are
          all held by another process) beside watching it through inotify.
"""

import os
import shutil
import statistics
import time

from plovik_e2e.fakedev import FakeDevices
from plovik_e2e.inotify_holder import EMFILE, InotifyHolder
from plovik_e2e.program import Program

from .latency import ARRIVAL, CREATE_DELAY_MS, DEPARTURE, TitleWatch
from .procfs import cpu_snapshot

PORT = "ttyUSB0"
STORMS = (0, 1000, 5000, 10000)
# A uid of its own, apart from the ones the end-to-end tests use.
UID = 64997
# The goal: a port behind a storm is noticed within this long of its due time.
PAST_DUE_GOAL_MS = 1000.0


def storm(devices, count):
    paths = [os.path.join(devices.dev, f"dm-{i}") for i in range(count // 2)]
    for path in paths:
        os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o600))
    for path in paths:
        os.unlink(path)


def plug(devices):
    """The class entry first, then (by the caller) the node, a link to a pseudo-terminal
    slave; returns the master, which must stay open while the port is in use, and the link's
    target."""
    devices.add_class_only(PORT)
    master, slave = os.openpty()
    slave_path = os.ttyname(slave)
    os.close(slave)
    os.chmod(slave_path, 0o666)
    return master, os.path.join(devices.real_dev, os.path.relpath(slave_path, "/dev"))


def unplug(devices, master):
    node = os.path.join(devices.dev, PORT)
    if os.path.lexists(node):
        os.unlink(node)
    shutil.rmtree(os.path.join(devices.tty_class, PORT), ignore_errors=True)
    os.close(master)


def measure_storms(session, plovik, runs):
    """{count: [ms from node to arrival title, ...]} over `runs` plugs per storm size."""
    delays = {count: [] for count in STORMS}
    with FakeDevices() as devices:
        devices.add_uart("ttyS0")
        with Program(session, wrapper=devices.launcher(), path=plovik) as program:
            watch = TitleWatch(session, program.wait_window().wid)
            try:
                time.sleep(0.5)
                for _ in range(runs):
                    for count in STORMS:
                        master, target = plug(devices)
                        try:
                            storm(devices, count)
                            watch.drain()
                            start = time.monotonic()
                            os.symlink(target, os.path.join(devices.dev, PORT))
                            at = watch.wait_for(ARRIVAL + PORT, timeout=120)
                            delays[count].append((at - start) * 1000)
                            os.unlink(os.path.join(devices.dev, PORT))
                            watch.wait_for(DEPARTURE + PORT, timeout=120)
                        finally:
                            unplug(devices, master)
            finally:
                watch.close()
    return delays


def watcher_thread(tasks):
    """The program's newest thread: the watcher is started last, right after the player
    (often within the same clock tick, so the higher thread id decides)."""
    return max(tasks, key=lambda tid: (tasks[tid]["start"], tid))


def measure_watcher(session, plovik, seconds, polling):
    """(watcher ms of processor time, watcher wake-ups) over `seconds` of a quiet /dev, with
    the program running as UID and, when `polling`, that user's inotify instances taken."""
    holder = InotifyHolder(UID) if polling else None
    try:
        if holder and holder.error != EMFILE:
            raise RuntimeError(f"the holder stopped at {holder.held} instances, "
                               f"errno {holder.error}")
        with FakeDevices() as devices:
            for i in range(4):
                devices.add_uart(f"ttyS{i}")
            # A /dev the size of a desktop's: about 300 entries.
            for i in range(290):
                os.close(os.open(os.path.join(devices.dev, f"node{i}"),
                                 os.O_CREAT | os.O_WRONLY, 0o600))
            launcher = devices.launcher(user=UID)
            with Program(session, wrapper=launcher, path=plovik) as program:
                program.wait_window()
                pid = program.window_pid()
                time.sleep(1.5)
                before = cpu_snapshot(pid)["tasks"]
                watcher = watcher_thread(before)
                time.sleep(seconds)
                after = cpu_snapshot(pid)["tasks"]
                return ((after[watcher]["run_ns"] - before[watcher]["run_ns"]) / 1e6,
                        after[watcher]["switches"] - before[watcher]["switches"])
    finally:
        if holder:
            holder.release()


def measure(session, plovik, runs, seconds):
    return {"delays": measure_storms(session, plovik, runs),
            "inotify": measure_watcher(session, plovik, seconds, polling=False),
            "polling": measure_watcher(session, plovik, seconds, polling=True),
            "runs": runs, "seconds": seconds}


def add_rows(table, figures):
    delays = figures["delays"]
    base = statistics.median(delays[0])
    table.section(f"arrival behind unrelated /dev events: node to title, median of "
                  f"{figures['runs']} plugs (baseline: no events in front; the port is due "
                  f"{CREATE_DELAY_MS:.0f} ms after its node appears)")
    for count in STORMS[1:]:
        med, worst = statistics.median(delays[count]), max(delays[count])
        table.add(f"{count} events in front", f"{med:.1f} ms", f"{base:.1f} ms", med / base,
                  "", None)
        past_due = worst - CREATE_DELAY_MS
        table.add(f"{count} events in front, slowest past due", f"{past_due:.1f} ms",
                  f"{PAST_DUE_GOAL_MS:.0f} ms", past_due / PAST_DUE_GOAL_MS,
                  f"< {PAST_DUE_GOAL_MS:.0f} ms", past_due < PAST_DUE_GOAL_MS)

    seconds = figures["seconds"]
    (poll_ms, poll_woke), (ino_ms, ino_woke) = figures["polling"], figures["inotify"]
    table.section(f"watcher without inotify: polling a quiet /dev of ~300 entries for "
                  f"{seconds:g} s (baseline: the inotify watch)")
    table.add("watcher CPU, share of a core", f"{100 * poll_ms / 1000 / seconds:.3f} %",
              f"{100 * ino_ms / 1000 / seconds:.3f} %", None, "", None)
    table.add("watcher wake-ups per second", f"{poll_woke / seconds:.2f}",
              f"{ino_woke / seconds:.2f}", None, "about 1", 0.5 <= poll_woke / seconds <= 1.5)
