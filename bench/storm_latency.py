#!/usr/bin/python3
"""The device watcher on a busy desktop, measured on the real program over a fake /dev.

  storm   for 0, 1000, 5000 and 10000 unrelated /dev events (half creations, half
          deletions of nodes without a class entry) queued in front of it, the time from a
          port's node appearing to its arrival title, seen through PropertyNotify on
          _NET_WM_NAME; beside the 0-event figure, and as time past the port's due time
          (the node is due 100 ms after it is read);
  polling the processor time of the watcher thread and of the whole program over a quiet
          interval, watching through inotify and polling /dev (the program runs as a user
          whose inotify instances are all held by another process of the same user).

  bench/storm_latency.py [--build DIR] [--runs N] [--idle-seconds S]

Needs root (private mount namespace, another uid) and an X server: it starts its own Xvfb
and openbox. Builds nothing: point --build at a tree holding the plovik program.
"""

import argparse
import os
import select
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from Xlib import X  # noqa: E402
from Xlib import display as xdisplay  # noqa: E402

from plovik_e2e.fakedev import FakeDevices, namespaces_available  # noqa: E402
from plovik_e2e.program import Program  # noqa: E402
from plovik_e2e.xsession import XSession  # noqa: E402

ARRIVAL = "\u2611  "
DEPARTURE = "\u2612  "
CREATE_DELAY_MS = 100.0
PORT = "ttyUSB0"
STORMS = (0, 1000, 5000, 10000)
# A uid of its own, apart from the one the end-to-end tests use.
UID = 64997
HOLDER = """
import ctypes, sys
libc = ctypes.CDLL(None, use_errno=True)
held = 0
while libc.inotify_init() >= 0:
    held += 1
print(held, ctypes.get_errno(), flush=True)
sys.stdin.read()
"""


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

    def wait_for(self, text, timeout):
        """The monotonic time the title became `text`."""
        deadline = time.monotonic() + timeout
        while True:
            while self.dpy.pending_events() == 0:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"title never became {text!r}")
                select.select([self.dpy], [], [], left)
            event = self.dpy.next_event()
            at = time.monotonic()
            if event.type == X.PropertyNotify and event.atom == self.name_atom:
                if self.title() == text:
                    return at

    def close(self):
        self.dpy.close()


def storm(devices, count):
    paths = [os.path.join(devices.dev, f"dm-{i}") for i in range(count // 2)]
    for path in paths:
        os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o600))
    for path in paths:
        os.unlink(path)


def plug(devices):
    """The class entry first, then the node (a link to a pseudo-terminal slave); returns
    the master, which must stay open while the port is in use."""
    devices.add_class_only(PORT)
    master, slave = os.openpty()
    slave_path = os.ttyname(slave)
    os.close(slave)
    os.chmod(slave_path, 0o666)
    target = os.path.join(devices.real_dev, os.path.relpath(slave_path, "/dev"))
    return master, target


def unplug(devices, master):
    node = os.path.join(devices.dev, PORT)
    if os.path.lexists(node):
        os.unlink(node)
    shutil.rmtree(os.path.join(devices.tty_class, PORT), ignore_errors=True)
    os.close(master)


def measure_storms(session, plovik, runs):
    """{count: [ms from node to arrival title, ...]} over `runs` plugs per storm size."""
    devices = FakeDevices()
    devices.add_uart("ttyS0")
    program = Program(session, wrapper=devices.launcher(), path=plovik).start()
    watch = None
    delays = {count: [] for count in STORMS}
    try:
        watch = TitleWatch(session, program.wait_window().wid)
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
        if watch:
            watch.close()
        program.stop()
        devices.close()
    return delays


def stat_fields(path):
    with open(path) as f:
        text = f.read()
    return text[text.rindex(")") + 2:].split()


def run_ns(pid):
    """Scheduler run time (ns) of every thread of `pid`, by thread id."""
    times = {}
    for tid in map(int, os.listdir(f"/proc/{pid}/task")):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                times[tid] = int(f.read().split()[0])
        except OSError:
            pass
    return times


def switches(pid, tid):
    """Voluntary context switches of one thread: its wake-ups, once it sleeps in between."""
    with open(f"/proc/{pid}/task/{tid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def watcher_tid(pid):
    """The program's newest thread: the watcher is started last, right after the player
    (often within the same clock tick, so the higher thread id decides)."""
    def start(tid):
        return int(stat_fields(f"/proc/{pid}/task/{tid}/stat")[19]), tid
    return max(map(int, os.listdir(f"/proc/{pid}/task")), key=start)


def measure_idle(session, plovik, seconds, exhaust):
    """(watcher ms, watcher wake-ups, program ms) of processor time over `seconds` of a
    quiet /dev, with the program running as UID and, when `exhaust`, that user's inotify
    instances all taken."""
    holder = None
    if exhaust:
        holder = subprocess.Popen(
            ["setpriv", f"--reuid={UID}", f"--regid={UID}", "--clear-groups",
             sys.executable, "-c", HOLDER],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        held, error = map(int, holder.stdout.readline().split())
        if error != 24:
            raise RuntimeError(f"holder stopped at {held} instances with errno {error}")
    devices = FakeDevices()
    for i in range(4):
        devices.add_uart(f"ttyS{i}")
    # A /dev the size of a desktop's: about 300 entries.
    for i in range(290):
        os.close(os.open(os.path.join(devices.dev, f"node{i}"), os.O_CREAT | os.O_WRONLY,
                         0o600))
    program = Program(session, wrapper=devices.launcher(user=UID), path=plovik).start()
    try:
        program.wait_window()
        pid = program.window_pid()
        time.sleep(1.5)
        watcher = watcher_tid(pid)
        before, woke = run_ns(pid), switches(pid, watcher)
        time.sleep(seconds)
        after, woke = run_ns(pid), switches(pid, watcher) - woke
        whole = sum(after[t] - before.get(t, 0) for t in after)
        return (after[watcher] - before[watcher]) / 1e6, woke, whole / 1e6
    finally:
        program.stop()
        devices.close()
        if holder:
            holder.stdin.close()
            holder.wait(timeout=10)
            holder.stdout.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=20)
    args = parser.parse_args()
    ok, why = namespaces_available()
    if not ok:
        sys.exit(f"cannot measure: {why}")
    plovik = os.path.abspath(os.path.join(args.build, "plovik"))

    with XSession() as session:
        delays = measure_storms(session, plovik, args.runs)
        inotify = measure_idle(session, plovik, args.idle_seconds, exhaust=False)
        polling = measure_idle(session, plovik, args.idle_seconds, exhaust=True)

    base = statistics.median(delays[0])
    print(f"arrival delay behind unrelated /dev events ({args.runs} plugs each; "
          f"the port is due {CREATE_DELAY_MS:.0f} ms after its node appears)")
    print(f"{'events in front':>16} {'median ms':>10} {'max ms':>8} {'max past due':>13} "
          f"{'vs 0 events':>12}")
    for count in STORMS:
        med = statistics.median(delays[count])
        print(f"{count:>16} {med:>10.0f} {max(delays[count]):>8.0f} "
              f"{max(delays[count]) - CREATE_DELAY_MS:>10.0f} ms {med / base:>11.2f}x")
    print()
    print(f"processor time over {args.idle_seconds:.0f} s of a quiet /dev of ~300 entries")
    print(f"{'watching by':>12} {'watcher ms':>11} {'% of a core':>12} {'wake-ups/s':>11} "
          f"{'program ms':>11}")
    for label, (watcher, woke, whole) in (("inotify", inotify), ("polling", polling)):
        print(f"{label:>12} {watcher:>11.2f} {100 * watcher / 1000 / args.idle_seconds:>11.4f}% "
              f"{woke / args.idle_seconds:>11.2f} {whole:>11.1f}")


if __name__ == "__main__":
    main()
