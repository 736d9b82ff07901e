"""What /proc tells about a running program: memory, processor time, threads."""

import collections
import os
import time

from plovik_e2e.procfs import read_status

CLK_TCK = os.sysconf("SC_CLK_TCK")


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
    rest as toolkit threads by their names (gmain, gdbus)."""
    others = sorted((t for t in tids if t != pid), key=lambda t: (tids[t]["start"], t))
    names = {pid: "main"}
    tail = others[len(others) - len(workers):] if workers else []
    for tid, name in zip(tail, workers):
        names[tid] = name
    for tid in others:
        if tid not in names:
            try:
                with open(f"/proc/{pid}/task/{tid}/comm") as f:
                    comm = f.read().strip()
            except OSError:
                comm = str(tid)  # a thread that ended meanwhile
            names[tid] = f"toolkit {comm}"
    # Two toolkit threads of one name are told apart by their ids.
    counts = collections.Counter(names.values())
    return {tid: f"{name} {tid}" if counts[name] > 1 else name for tid, name in names.items()}
