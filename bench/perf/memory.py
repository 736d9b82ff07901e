"""Memory: VmRSS and VmHWM after the first tick with ten fake ports listed, beside the bare
window (both in the private mount namespace); with a previous build, its figures beside ours;
and where our resident pages lie, by mapping, from /proc/PID/smaps."""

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


def line_height(probe):
    return int(subprocess.run([probe], capture_output=True, text=True, check=True).stdout)


def resident_by_mapping(pid):
    """KiB of Rss and of dirty private pages (written by this process alone) per mapped file
    (by base name), for the heap, the stacks and anonymous memory, from /proc/PID/smaps."""
    rss = collections.Counter()
    private = collections.Counter()
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split()
            if not head:
                continue
            if not head[0].endswith(":") or "-" in head[0]:
                path = head[5] if len(head) > 5 else "[anonymous]"
                name = os.path.basename(path) if path.startswith("/") else path
                continue
            if head[0] == "Rss:":
                rss[name] += int(head[1])
            elif head[0] == "Private_Dirty:":
                private[name] += int(head[1])
    return rss, private


def _sample(session, argv, comm, h, check_list):
    devices = ten_ports()
    launched = Launched(session, argv, comm, wrapper=devices.launcher())
    try:
        pid = launched.pid()
        wid = find_client_window(session, pid)
        time.sleep(0.5)
        status = read_status(f"/proc/{pid}/status")
        sample = (kib(status, "VmRSS"), kib(status, "VmHWM"))
        mapping = resident_by_mapping(pid) if check_list else None
        if check_list:
            window = Window(session, wid)
            try:
                shown = ListReader(session, window, h).visible_names(4)
            finally:
                window.close_connection()
            if shown != expected_order()[-4:]:
                raise RuntimeError(f"the window shows {shown}, not the ten ports' end")
        return sample, mapping
    finally:
        launched.stop()
        devices.close()


def measure(session, plovik, bare, probe, runs=3, previous=None):
    """Medians (KiB) of VmRSS and VmHWM half a second after the window was mapped (five
    ticks), with the ten fake ports; checks that the program lists them. With `previous`,
    that program is measured in the same rounds."""
    programs = [("plovik", [plovik], "plovik"), ("bare", [bare], "bare_window")]
    if previous:
        programs.append(("previous", [previous], "plovik"))
    results = {key: [] for key, _, _ in programs}
    mappings = []
    h = line_height(probe)
    for _ in range(runs):
        for key, argv, comm in programs:
            sample, mapping = _sample(session, argv, comm, h, key != "bare")
            results[key].append(sample)
            if key == "plovik":
                mappings.append(mapping)

    def med(key, i):
        return statistics.median(r[i] for r in results[key])

    out = {"rss": (med("plovik", 0), med("bare", 0)), "hwm": (med("plovik", 1), med("bare", 1)),
           "map": mappings[-1]}
    if previous:
        out["previous"] = (med("previous", 0), med("previous", 1))
    return out


def add_rows(table, memory, top=8):
    table.section("memory after the first tick, ten ports listed, median of 3 (same baseline)")
    for key, label in (("rss", "VmRSS"), ("hwm", "VmHWM")):
        ours, base = memory[key]
        r = ours / base
        table.add(label, f"{ours / 1024:.1f} MiB", f"{base / 1024:.1f} MiB", r, "<= 1.15",
                  r <= 1.15)
    if "previous" in memory:
        table.section("memory beside the previous build (baseline column: the previous build)")
        for i, label in ((0, "VmRSS"), (1, "VmHWM")):
            ours = memory["rss" if i == 0 else "hwm"][0]
            old = memory["previous"][i]
            # The same program measured twice differs by up to about 0.5 %.
            table.add(label, f"{ours / 1024:.2f} MiB", f"{old / 1024:.2f} MiB", ours / old,
                      "<= 1.01", ours <= old * 1.01)
    rss, private = memory["map"]
    table.section(f"where the resident pages lie (last run; the {top} largest, KiB: Rss, "
                  "baseline column: dirty private)")
    # The program's own pages and the sound library always get a row of their own.
    shown = [name for name, _ in rss.most_common(top)]
    shown += [n for n in rss if (n == "plovik" or n.startswith("libasound")) and n not in shown]
    for name in shown:
        table.add(name, f"{rss[name]}", f"{private[name]}", None, "", None)
    table.add("everything else", f"{sum(rss.values()) - sum(rss[n] for n in shown)}", "", None,
              "", None)
