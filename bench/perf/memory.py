"""Memory: VmRSS and VmHWM after the first tick with ten fake ports listed, beside the bare
window (both in the private mount namespace)."""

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


def measure(session, plovik, bare, probe, runs=3):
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


def add_rows(table, memory):
    table.section("memory after the first tick, ten ports listed, median of 3 (same baseline)")
    for key, label in (("rss", "VmRSS"), ("hwm", "VmHWM")):
        ours, base = memory[key]
        r = ours / base
        table.add(label, f"{ours / 1024:.1f} MiB", f"{base / 1024:.1f} MiB", r, "<= 1.15",
                  r <= 1.15)
