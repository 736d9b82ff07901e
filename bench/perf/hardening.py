"""Hardening's cost: the program as built (stack protector, fortified calls, PIE, relro and
immediate binding) beside the same sources built without those flags (a build given flags of
its own, -O2), both in Release: exec to the window mapped, and resident and private memory
half a second after the window was mapped, with the ten fake ports listed."""

import os
import re
import statistics
import subprocess
import time

from plovik_e2e.window import find_client_window

from . import startup
from .launch import Launched
from .ports import ten_ports


def smaps_rollup_kib(pid):
    """{"Rss": kB, "Private": kB} of the whole process. Private pages (clean and dirty) are
    the ones that no other process shares: what this program adds to the machine."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if rest.strip().endswith("kB"):
                values[key] = int(rest.split()[0])
    return {"Rss": values["Rss"], "Private": values["Private_Clean"] + values["Private_Dirty"]}


def loader_statistics(programs, runs=30):
    """Medians per program of what the dynamic loader reports with LD_DEBUG=statistics:
    its cycles at start-up, of which relocation, and the relocations done. Immediate
    binding moves the program's own symbol look-ups here from its first calls. Without a
    display the program stops right after the loader's work, at gtk_init."""
    env = dict(os.environ, DISPLAY="", LD_DEBUG="statistics")
    labels = ("total startup time in dynamic loader", "time needed for relocation",
              "number of relocations")
    rows = {p: [] for p in programs}
    for i in range(runs):
        for program in programs if i % 2 == 0 else programs[::-1]:
            err = subprocess.run([program], env=env, stdin=subprocess.DEVNULL,
                                 capture_output=True, text=True, timeout=20).stderr
            rows[program].append([int(re.search(label + r":\s+(\d+)", err).group(1))
                                  for label in labels])
    return {p: [statistics.median(r[i] for r in rows[p]) for i in range(3)] for p in programs}


def memory_sample(session, argv):
    """smaps_rollup_kib of `argv` half a second (five ticks) after its window was mapped."""
    devices = ten_ports()
    launched = Launched(session, argv, "plovik", wrapper=devices.launcher())
    try:
        pid = launched.pid()
        find_client_window(session, pid)
        time.sleep(0.5)
        return smaps_rollup_kib(pid)
    finally:
        launched.stop()
        devices.close()


def startup_medians(session, ours, base, runs):
    """Medians (s) of exec -> mapped of the two programs, taken in turns after warm-up
    starts (startup.medians)."""
    times = startup.medians(session, {"ours": [ours], "base": [base]}, runs)
    return times["ours"], times["base"]


def measure(session, hardened, plain, runs, memory_runs=5):
    """Medians: start-up (s) of the two programs, and their memory (KiB). Each pair of
    samples is taken in turn, so that a change of load on the machine falls on both."""
    start = startup_medians(session, hardened, plain, runs)
    samples = {"ours": [], "base": []}
    for _ in range(memory_runs):
        samples["ours"].append(memory_sample(session, [hardened]))
        samples["base"].append(memory_sample(session, [plain]))

    def med(key):
        return tuple(statistics.median(s[key] for s in samples[who]) for who in ("ours", "base"))

    loader = loader_statistics([hardened, plain])
    return {"startup": start, "rss": med("Rss"), "private": med("Private"), "runs": runs,
            "memory_runs": memory_runs, "loader": (loader[hardened], loader[plain])}


def add_rows(table, figures):
    table.section(f"hardening: the program beside the same Release build without the "
                  f"hardening flags (start-up median of {figures['runs']} runs, memory "
                  f"median of {figures['memory_runs']}, ten ports listed)")
    ours, base = figures["startup"]
    r = ours / base
    table.add("exec -> MapNotify", f"{ours * 1000:.1f} ms", f"{base * 1000:.1f} ms", r,
              "<= 1.05", r <= 1.05)
    ours, base = figures["loader"]
    for i, label in ((0, "dynamic loader at start-up, Mcycles"), (1, "  of which relocation")):
        table.add(label, f"{ours[i] / 1e6:.2f}", f"{base[i] / 1e6:.2f}", ours[i] / base[i], "",
                  None)
    table.add("  relocations done at start-up", f"{ours[2]:.0f}", f"{base[2]:.0f}",
              ours[2] / base[2], "", None)
    for key, label in (("rss", "resident (Rss)"), ("private", "private (clean + dirty)")):
        ours, base = figures[key]
        r = ours / base
        table.add(label, f"{ours / 1024:.2f} MiB", f"{base / 1024:.2f} MiB", r, "<= 1.05",
                  r <= 1.05)
