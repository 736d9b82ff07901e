"""Memory: VmRSS and VmHWM after the first tick with ten fake ports listed, beside the bare
GTK 3 window (both in the private mount namespace); with a previous build given, it and its own bare window in the same rounds; and what the program adds beyond the
bare window, from /proc/PID/status, smaps_rollup and smaps."""

import collections
import os
import statistics
import subprocess
import time

from plovik_e2e.listview import ListReader
from plovik_e2e.window import Window, find_client_window

from .launch import Launched
from .ports import expected_order, ten_ports
from .procfs import kib, read_status
from .startup import PREVIOUS_NAMES

GOAL = 1.05
# Differences by mapping smaller than this are summed into one row.
SHOWN_KIB = 32


def line_height(probe):
    return int(subprocess.run([probe], capture_output=True, text=True, check=True).stdout)


class Mappings:
    """What /proc/PID/smaps says, by mapping: KiB of Rss and of Size per name.
    Files go by base name; the heap and the main stack by the kernel's name; thread stacks
    (anonymous memory right above a guard page of their own) as "[thread stacks]"; System V
    shared memory (the X server's MIT-SHM images) as "[X shared memory]"; other anonymous
    memory (thread arenas, large allocations) as "[anonymous]"."""

    def __init__(self, pid):
        self.rss = collections.Counter()
        self.size = collections.Counter()
        self.stacks = 0
        previous_guard = False
        name = None
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                head = line.split()
                if not head:
                    continue
                if not head[0].endswith(":") or "-" in head[0]:
                    start, end = (int(x, 16) for x in head[0].split("-"))
                    perms, path = head[1], head[5] if len(head) > 5 else ""
                    name, guard = self._name(path, perms, end - start, previous_guard)
                    previous_guard = guard
                    if name == "[thread stacks]":
                        self.stacks += 1
                    continue
                if name is None:
                    continue
                if head[0] == "Rss:":
                    self.rss[name] += int(head[1])
                elif head[0] == "Size:":
                    self.size[name] += int(head[1])

    @staticmethod
    def _name(path, perms, length, previous_guard):
        """(name or None for a mapping left out, whether it is a guard page)."""
        if path.startswith("/SYSV"):
            return "[X shared memory]", False
        if path.startswith("/"):
            return os.path.basename(path), False
        if path:
            return path, False
        if perms.startswith("---"):
            # Guard pages and the reserved rest of the thread arenas: address space only.
            return None, length == 4096
        return ("[thread stacks]" if previous_guard else "[anonymous]"), False


def rollup(pid):
    """KiB from /proc/PID/status (RssAnon, RssFile, RssShmem: VmRSS by kind) and every
    field of /proc/PID/smaps_rollup."""
    status = read_status(f"/proc/{pid}/status")
    out = {key: kib(status, key) for key in ("RssAnon", "RssFile", "RssShmem")}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if rest.strip().endswith("kB"):
                out[key] = int(rest.split()[0])
    return out


def _sample(session, argv, comm, h, details):
    """(VmRSS, VmHWM) KiB half a second (five ticks) after the window mapped, with the ten
    fake ports; with `h` (the row font's line height) checks that the window lists them;
    with `details` also the Mappings and rollup of that moment."""
    devices = ten_ports()
    # Program.start parks the pointer in the screen's corner, away from the centred window:
    # a tooltip opened by itself would load its font into the figures.
    launched = Launched(session, argv, comm, wrapper=devices.launcher())
    try:
        pid = launched.pid()
        wid = find_client_window(session, pid)
        time.sleep(0.5)
        status = read_status(f"/proc/{pid}/status")
        sample = (kib(status, "VmRSS"), kib(status, "VmHWM"))
        extra = (Mappings(pid), rollup(pid)) if details else None
        if h:
            window = Window(session, wid)
            try:
                shown = ListReader(session, window, h).visible_names(4)
            finally:
                window.close_connection()
            if shown != expected_order()[-4:]:
                raise RuntimeError(f"{argv[0]} shows {shown}, not the ten ports' end")
        return sample, extra
    finally:
        launched.stop()
        devices.close()


def measure(session, plovik, bare, probe, runs=5, previous=None, previous_bare=None,
            previous_probe=None):
    """Medians (KiB) of VmRSS and VmHWM, each program started once per round after a round
    left out (the first GTK 3 client of an X server loads Mesa; see startup.WARM_UPS), and
    the details of the last round for the program and the bare window."""
    programs = [("plovik", [plovik], "plovik", line_height(probe)),
                ("bare", [bare], "bare_window", None)]
    if previous:
        programs.append(("previous", [previous], os.path.basename(previous),
                         line_height(previous_probe or probe)))
    if previous_bare:
        programs.append(("previous bare", [previous_bare], os.path.basename(previous_bare),
                         None))
    results = {key: [] for key, _, _, _ in programs}
    details = {}
    for i in range(runs + 1):
        for key, argv, comm, h in programs:
            last = i == runs and key in ("plovik", "bare")
            sample, extra = _sample(session, argv, comm, h, last)
            if i > 0:
                results[key].append(sample)
            if last:
                details[key] = extra
    out = {key: (statistics.median(r[0] for r in rs), statistics.median(r[1] for r in rs))
           for key, rs in results.items()}
    out["runs"] = runs
    out["details"] = details
    return out


def _mib(value):
    return f"{value / 1024:.2f} MiB"


def add_rows(table, memory, names=None):
    """`names`: what the table calls the previous build and its bare window."""
    names = names or PREVIOUS_NAMES
    runs = memory["runs"]
    table.section(f"memory after the first tick, ten ports listed, median of {runs} after a "
                  "round left out; pointer parked off the windows (baseline: bare GTK 3 "
                  "window, C++)")
    (rss, hwm), (base_rss, base_hwm) = memory["plovik"], memory["bare"]
    table.add("VmHWM", _mib(hwm), _mib(base_hwm), hwm / base_hwm, f"<= {GOAL:.2f}",
              hwm <= base_hwm * GOAL)
    table.add("  beyond the bare window (allowed: the 5 %)", _mib(hwm - base_hwm),
              _mib(base_hwm * (GOAL - 1)), None, "", None)
    table.add("VmRSS", _mib(rss), _mib(base_rss), rss / base_rss, "", None)

    if "previous" in memory:
        old, old_bare = names["previous"], names["previous bare"]
        table.section(f"memory, the GTK 3 build beside the {old} (same rounds)")
        old_rss, old_hwm = memory["previous"]
        table.add(f"VmHWM: GTK 3 build (baseline: {old})", _mib(hwm), _mib(old_hwm),
                  hwm / old_hwm, "", None)
        if "previous bare" in memory:
            old_bare_hwm = memory["previous bare"][1]
            table.add(f"  bare GTK 3 window (baseline: {old_bare})", _mib(base_hwm),
                      _mib(old_bare_hwm), base_hwm / old_bare_hwm, "", None)
            table.add(f"  {old} (baseline: {old_bare})", _mib(old_hwm), _mib(old_bare_hwm),
                      old_hwm / old_bare_hwm, "", None)
        table.add(f"VmRSS: GTK 3 build (baseline: {old})", _mib(rss), _mib(old_rss),
                  rss / old_rss, "", None)

    details = memory["details"]
    (ours, our_roll), (base, base_roll) = details["plovik"], details["bare"]
    table.section("what the program adds beyond the bare window, last round (KiB; "
                  "/proc/PID/status and smaps_rollup)")
    # Clean pages count as private or shared by whether another process on the machine maps
    # them at that moment (any GTK 3 program running beside the bench): no rows for those.
    for key, label in (("RssAnon", "resident anonymous (heap, stacks, arenas)"),
                       ("RssFile", "resident file pages (code, data, fonts)"),
                       ("RssShmem", "resident shared memory (X MIT-SHM)"),
                       ("Private_Dirty", "private dirty (written by this process alone)")):
        a, b = our_roll[key], base_roll[key]
        table.add(f"{label}: {a - b:+d}", f"{a}", f"{b}", None, "", None)

    table.section(f"where the difference lies, by mapping, last round (Rss KiB; "
                  f"differences of {SHOWN_KIB} KiB or more, largest first)")
    names = set(ours.rss) | set(base.rss)
    diff = {n: ours.rss[n] - base.rss[n] for n in names}
    # The thread stacks always get a row: their size is address space, their Rss the memory.
    shown = [n for n in sorted(names, key=lambda n: -abs(diff[n]))
             if abs(diff[n]) >= SHOWN_KIB or n == "[thread stacks]"]
    for name in shown:
        label = name
        if name == "[thread stacks]":
            label = (f"[thread stacks] {ours.stacks} ({ours.size[name] // 1024} MiB "
                     f"reserved) vs {base.stacks} ({base.size[name] // 1024} MiB)")
        table.add(f"{diff[name]:+6d}  {label}", f"{ours.rss[name]}", f"{base.rss[name]}",
                  None, "", None)
    rest = sum(diff[n] for n in names if n not in shown)
    table.add(f"{rest:+6d}  everything else", "", "", None, "", None)
    total = sum(ours.rss.values()) - sum(base.rss.values())
    table.add(f"{total:+6d}  in all", f"{sum(ours.rss.values())}", f"{sum(base.rss.values())}",
              None, "", None)
