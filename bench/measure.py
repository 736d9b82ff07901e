#!/usr/bin/env python3
"""Measures the program beside its baselines in one run and prints one table.

Called by bench/run once it has built the programs. Each figure is taken in this run beside
its baseline and given as a ratio with its goal:

  start-up   exec to the window mapped, seen from outside through X (MapNotify on the root,
             selected before the exec), the median over the runs, beside a bare GTK+ 2 window
             of the same size with one label;
  memory     VmRSS and VmHWM after the first tick with ten fake ports listed, beside the same
             bare window (both in the private mount namespace);
  idle       processor time over a quiet interval, beside the bare window running an empty
             100 ms timer, and the wake-ups per second of every thread;
  latency    a device node created (or removed) in the fake /dev, then the new window title
             seen through PropertyNotify on _NET_WM_NAME, beside the floor the tick sets;
  scan       bench_ports' rows (the scan against its syscall floor);
  tick       bench_tick: the caption writes of a 1000-event burst, and the tick's duration
             beside a clip playing on another thread.
"""

import argparse
import json
import os
import random
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from Xlib import X  # noqa: E402
from Xlib import display as xdisplay  # noqa: E402
from Xlib import error as xerror  # noqa: E402

from plovik_e2e.fakedev import FakeDevices, namespaces_available  # noqa: E402
from plovik_e2e.listview import ListReader  # noqa: E402
from plovik_e2e.procfs import read_status  # noqa: E402
from plovik_e2e.window import Window, find_client_window  # noqa: E402
from plovik_e2e.xsession import XSession  # noqa: E402

ARRIVAL = "\u2611  "
DEPARTURE = "\u2612  "
TICK_MS = 100.0
CREATE_DELAY_MS = 100.0
# The tick runs every 100 ms at a phase the event does not know: on average it waits half a
# period once the event is due.
MEAN_PHASE_MS = TICK_MS / 2
CLK_TCK = os.sysconf("SC_CLK_TCK")
# Ten ports among the fake devices: four UARTs and six USB adapters.
UARTS = [f"ttyS{i}" for i in range(4)]
USBS = [f"ttyUSB{i}" for i in range(6)]
LATENCY_PORT = "ttyUSB9"


# --- processes ------------------------------------------------------------------------------
class Launched:
    """A program on the X session, behind `wrapper` when given; its output goes to a file."""

    def __init__(self, session, argv, comm, wrapper=(), env=None):
        self.comm = comm
        self.wrapped = bool(wrapper)
        self._err = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(list(wrapper) + list(argv), env=session.client_env(env),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=self._err)
        self._pid = None

    def pid(self, timeout=15.0):
        """The program itself (behind a launcher, its descendant named `comm`)."""
        if self._pid is None:
            if not self.wrapped:
                self._pid = self.proc.pid
            else:
                deadline = time.monotonic() + timeout
                while self._pid is None and time.monotonic() < deadline:
                    self._pid = descendant_named(self.proc.pid, self.comm)
                    if self._pid is None:
                        time.sleep(0.01)
                if self._pid is None:
                    raise RuntimeError(f"{self.comm} did not start behind its launcher")
        return self._pid

    def stop(self):
        if self.proc.poll() is None:
            target = self._pid if self._pid is not None else self.proc.pid
            try:
                os.kill(target, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._err.close()


def descendant_named(pid, comm):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            children = [int(c) for c in f.read().split()]
    except OSError:
        return None
    for child in children:
        try:
            with open(f"/proc/{child}/comm") as f:
                if f.read().strip() == comm[:15]:
                    return child
        except OSError:
            continue
        found = descendant_named(child, comm)
        if found:
            return found
    return None


# --- /proc ----------------------------------------------------------------------------------
def stat_fields(path):
    """The fields of a stat file after the command name, numbered from 3 as in proc(5)."""
    with open(path) as f:
        text = f.read()
    rest = text[text.rindex(")") + 2:].split()
    return {n + 3: v for n, v in enumerate(rest)}


def kib(status, key):
    return int(status[key].split()[0])


def cpu_snapshot(pid):
    """Processor time of the process (utime + stime in clock ticks, and the scheduler's
    run time in ns summed over its threads) and, per thread, its run time, its context
    switches and its start time."""
    fields = stat_fields(f"/proc/{pid}/stat")
    tasks = {}
    for tid in map(int, os.listdir(f"/proc/{pid}/task")):
        base = f"/proc/{pid}/task/{tid}"
        try:
            with open(base + "/schedstat") as f:
                run_ns = int(f.read().split()[0])
            status = read_status(base + "/status")
            start = int(stat_fields(base + "/stat")[22])
        except OSError:
            continue  # a thread that ended meanwhile
        switches = int(status["voluntary_ctxt_switches"]) + int(
            status["nonvoluntary_ctxt_switches"])
        tasks[tid] = {"run_ns": run_ns, "switches": switches, "start": start}
    return {"ticks": int(fields[14]) + int(fields[15]),
            "run_ns": sum(t["run_ns"] for t in tasks.values()), "tasks": tasks,
            "at": time.monotonic()}


def thread_names(pid, tids, workers):
    """Names for the threads of `pid`: the main thread, then the last `workers` threads
    created, in creation order (the program starts the player, then the watcher), and the
    rest as toolkit threads."""
    others = sorted((t for t in tids if t != pid), key=lambda t: (tids[t]["start"], t))
    names = {pid: "main"}
    tail = others[len(others) - len(workers):] if workers else []
    for tid, name in zip(tail, workers):
        names[tid] = name
    for tid in others:
        names.setdefault(tid, f"toolkit {tid}")
    return names


# --- X --------------------------------------------------------------------------------------
def next_event(dpy, deadline):
    """The next X event and the monotonic time it was read at."""
    while dpy.pending_events() == 0:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("no X event in time")
        select.select([dpy], [], [], left)
    event = dpy.next_event()
    return event, time.monotonic()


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


# --- fake devices ---------------------------------------------------------------------------
def ten_ports():
    devices = FakeDevices()
    for name in UARTS:
        devices.add_uart(name)
    for name in USBS:
        devices.add_usb(name)
    return devices


def expected_order():
    return UARTS + USBS


# --- the measurements -----------------------------------------------------------------------
def measure_startup(session, plovik, bare, runs):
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


def line_height(probe):
    return int(subprocess.run([probe], capture_output=True, text=True, check=True).stdout)


def measure_memory(session, plovik, bare, probe, runs=3):
    """Medians (KiB) of VmRSS and VmHWM half a second after the window was mapped (five
    ticks), with the ten fake ports; checks that the program lists them."""
    results = {"plovik": [], "bare": []}
    h = line_height(probe)
    for _ in range(runs):
        for key, argv, comm in (("plovik", [plovik], "plovik"), ("bare", [bare], "bare_window")):
            devices = ten_ports()
            launched = Launched(session, argv, comm, wrapper=devices.launcher())
            try:
                pid = launched.pid()
                wid = find_client_window(session, pid)
                time.sleep(0.5)
                status = read_status(f"/proc/{pid}/status")
                results[key].append((kib(status, "VmRSS"), kib(status, "VmHWM")))
                if key == "plovik":
                    window = Window(session, wid)
                    try:
                        shown = ListReader(session, window, h).visible_names(4)
                    finally:
                        window.close_connection()
                    if shown != expected_order()[-4:]:
                        raise RuntimeError(f"the window shows {shown}, not the ten ports' end")
            finally:
                launched.stop()
                devices.close()

    def med(key, i):
        return statistics.median(r[i] for r in results[key])

    return {"rss": (med("plovik", 0), med("bare", 0)), "hwm": (med("plovik", 1), med("bare", 1))}


def measure_idle(session, plovik, bare, seconds):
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


def measure_latency(session, plovik, pairs, seed):
    """Milliseconds from a node's creation (removal) in the fake /dev to the arrival
    (departure) title, over `pairs` plug-unplug cycles at random phases of the tick."""
    rng = random.Random(seed)
    devices = ten_ports()
    ours = Launched(session, [plovik], "plovik", wrapper=devices.launcher())
    arrivals, departures = [], []
    watch = None
    node = os.path.join(devices.dev, LATENCY_PORT)
    try:
        wid = find_client_window(session, ours.pid())
        watch = TitleWatch(session, wid)
        time.sleep(0.5)
        for _ in range(pairs):
            # The class entry first and the node last, as the kernel does; the node is a
            # link to a pseudo-terminal slave reached through the namespace's real /dev.
            devices.add_class_only(LATENCY_PORT)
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
                arrivals.append((watch.wait_for(ARRIVAL + LATENCY_PORT) - start) * 1000)

                time.sleep(rng.uniform(0, TICK_MS / 1000))
                watch.drain()
                start = time.monotonic()
                os.unlink(node)
                departures.append((watch.wait_for(DEPARTURE + LATENCY_PORT) - start) * 1000)
            finally:
                if os.path.lexists(node):
                    os.unlink(node)
                shutil.rmtree(os.path.join(devices.tty_class, LATENCY_PORT), ignore_errors=True)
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


def run_scan_bench(path):
    out = subprocess.run([path], capture_output=True, text=True, check=True).stdout
    rows = []
    in_table = False
    for line in out.splitlines():
        if line.strip().startswith("entries"):
            in_table = True
            continue
        if in_table and "|" in line:
            left, mid, right = (part.split() for part in line.split("|"))
            rows.append({"entries": int(left[0]), "ports": int(left[1]), "scan": float(mid[0]),
                         "floor": float(mid[1]), "ratio": float(mid[2]),
                         "wall": float(right[0])})
    if not rows:
        raise RuntimeError("bench_ports printed no table")
    return rows


def run_tick_bench(path):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([path, "--benchmark_enable_random_interleaving=true",
                        f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        report = json.load(open(out.name))
    burst, ticks = None, {}
    for b in report["benchmarks"]:
        if b.get("error_occurred"):
            raise RuntimeError(f"{b['name']}: {b.get('error_message')}")
        if b["name"].startswith("BM_BurstRender"):
            burst = b
        elif b["name"].startswith("BM_Tick/") and b.get("aggregate_name") == "median":
            mode = int(b["name"].split("/")[1].split(":")[1])
            ticks[mode] = b
    return burst, ticks


# --- the table ------------------------------------------------------------------------------
class Table:
    def __init__(self):
        self.rows = []

    def add(self, figure, ours, base, ratio, goal, met):
        self.rows.append((figure, ours, base, "" if ratio is None else f"{ratio:.2f}", goal,
                          {True: "yes", False: "NO", None: ""}[met]))

    def section(self, title):
        self.rows.append((title,))

    def print(self):
        head = ("figure", "plovik", "baseline", "ratio", "goal", "met")
        body = [r for r in self.rows if len(r) > 1]
        widths = [max(len(str(r[i])) for r in body + [head]) for i in range(6)]
        line = "  ".join("-" * w for w in widths)

        def fmt(r):
            return "  ".join(str(c).ljust(w) if i == 0 else str(c).rjust(w)
                             for i, (c, w) in enumerate(zip(r, widths))).rstrip()

        print(fmt(head))
        for r in self.rows:
            if len(r) == 1:
                print(line)
                print(r[0])
            else:
                print(fmt(r))
        print(line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the Release build folder")
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--startup-runs", type=int, default=15)
    parser.add_argument("--latency-pairs", type=int, default=50)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.startup_runs < 10 or args.latency_pairs < 50:
        print("note: fewer than 10 start-up runs or 50 latency events is a quick look only",
              file=sys.stderr)

    build = os.path.abspath(args.build)
    plovik = os.path.join(build, "plovik")
    bare = os.path.join(build, "bench", "baseline", "bare_window")
    probe = os.path.join(build, "tests", "e2e", "line_height_probe")
    ok, why = namespaces_available()
    if not ok:
        sys.exit(f"bench/run needs a private mount namespace for the fake ports: {why}")

    def progress(what):
        print(f"[{time.strftime('%H:%M:%S')}] {what}", file=sys.stderr, flush=True)

    table = Table()
    with XSession() as session:
        progress(f"start-up, {args.startup_runs} runs of each")
        startup = measure_startup(session, plovik, bare, args.startup_runs)
        progress("memory with ten ports")
        memory = measure_memory(session, plovik, bare, probe)
        progress(f"idle cost over {args.idle_seconds:g} s")
        idle = measure_idle(session, plovik, bare, args.idle_seconds)
        progress(f"event latency, {args.latency_pairs} arrivals and departures")
        arrivals, departures = measure_latency(session, plovik, args.latency_pairs, args.seed)
    progress("bench_ports")
    scan = run_scan_bench(os.path.join(build, "bench", "ports", "bench_ports"))
    progress("bench_tick")
    burst, ticks = run_tick_bench(os.path.join(build, "bench", "tick", "bench_tick"))

    table.section(f"start-up: exec -> window mapped, median of {args.startup_runs} runs "
                  "(baseline: bare GTK+ 2 window 150x81, one label)")
    r = startup[0] / startup[1]
    table.add("exec -> MapNotify", f"{startup[0] * 1000:.1f} ms", f"{startup[1] * 1000:.1f} ms",
              r, "<= 1.10", r <= 1.10)

    table.section("memory after the first tick, ten ports listed, median of 3 (same baseline)")
    for key, label in (("rss", "VmRSS"), ("hwm", "VmHWM")):
        ours, base = memory[key]
        r = ours / base
        table.add(label, f"{ours / 1024:.1f} MiB", f"{base / 1024:.1f} MiB", r, "<= 1.15",
                  r <= 1.15)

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
                              key=lambda kv: ("main", "player", "watcher").index(kv[0])
                              if kv[0] in ("main", "player", "watcher") else 9):
        base = base_threads.get(name)
        table.add(f"CPU time, {name} thread", f"{value:.1f} ms",
                  "" if base is None else f"{base:.1f} ms",
                  value / base if base else None, "", None)
    base_main = idle["bare"]["wakeups"].get("main", 0.0)
    for name in ("main", "player", "watcher"):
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

    table.section(f"event latency: node in the fake /dev -> title through PropertyNotify, "
                  f"{len(arrivals)} + {len(departures)} events at random tick phases")
    arrival_floor = CREATE_DELAY_MS + MEAN_PHASE_MS
    departure_floor = MEAN_PHASE_MS
    for label, values, floor in (("arrival", arrivals, arrival_floor),
                                 ("departure", departures, departure_floor)):
        med, p99 = statistics.median(values), percentile(values, 99)
        r = med / floor
        table.add(f"{label} median (floor: due + mean phase)", f"{med:.1f} ms",
                  f"{floor:.0f} ms", r, "<= 1.10", r <= 1.10)
        table.add(f"{label} p99 (floor: due + full period)", f"{p99:.1f} ms",
                  f"{floor + MEAN_PHASE_MS:.0f} ms", p99 / (floor + MEAN_PHASE_MS), "", None)

    table.section("scan scaling: ScanPorts vs its syscall floor (bench_ports, CPU time, "
                  "median of 5)")
    for row in scan:
        r = row["ratio"]
        table.add(f"{row['entries']} entries, {row['ports']} ports, us/entry",
                  f"{row['scan']:.3f}", f"{row['floor']:.3f}", r, "<= 1.30", r <= 1.30)

    events = int(burst["events"])
    per_tick_max, per_tick_min = int(burst["max_per_tick"]), int(burst["min_per_tick"])
    per_render = int(burst["per_render"])
    table.section(f"render cost: a burst of {events} events; the ring takes "
                  f"{int(burst['capacity'])} between two ticks")
    table.add("caption writes per tick (every tick)",
              f"{per_tick_min}..{per_tick_max}", f"{per_render} (1 render)",
              per_tick_max / per_render, "1 render", per_tick_max == per_render)
    table.add(f"caption writes for the burst ({int(burst['ticks'])} ticks)",
              f"{int(burst['captions'])}", f"{events * per_render} (1 per event)",
              burst["captions"] / (events * per_render), "", None)

    table.section("tick during playback: the four tick stages applying one event "
                  "(bench_tick, median of 7)")
    quiet = ticks[0]["real_time"]
    for mode, label in ((1, "clips at a sound card's pace"), (2, "clips back to back (stress)")):
        t = ticks[mode]["real_time"]
        r = t / quiet
        table.add(f"tick, {label}", f"{t:.2f} us", f"{quiet:.2f} us", r,
                  "<= 1.10" if mode == 1 else "", r <= 1.10 if mode == 1 else None)
        table.add(f"tick p99, {label}", f"{ticks[mode]['p99_us']:.2f} us",
                  f"{ticks[0]['p99_us']:.2f} us", ticks[mode]["p99_us"] / ticks[0]["p99_us"],
                  "", None)

    print()
    table.print()
    print(f"machine: {os.cpu_count()} cores, load average {os.getloadavg()[0]:.2f} at the end; "
          "other work on the machine disturbs every figure, so medians are given")


if __name__ == "__main__":
    main()
