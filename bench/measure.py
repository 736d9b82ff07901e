#!/usr/bin/env python3
"""Measures the program beside its baselines in one run and prints one table.

Called by bench/run once it has built the programs. Each figure is taken in this run beside
its baseline and given as a ratio with its goal; each measurement is a module of perf/:

  start-up   (startup.py) exec to the window mapped, seen from outside through X, the median
             over the runs after warm-up starts, beside a bare GTK 3 window of the same size
             with one label, built as C++ (bench/baseline);
  memory     (memory.py) VmHWM and VmRSS after the first tick with ten fake ports listed,
             beside the same bare window (both in the private mount namespace), and what
             the program adds beyond it: by kind of page and by mapping;
  hover      (hover.py, with --previous) the row tooltip on the screen: pointer on a row to
             the tooltip mapped, this build beside the previous one;
  idle       (idle.py) processor time over a quiet interval, beside a bare window with no
             timer (and, for reference, one running an empty 100 ms timer), and the
             wake-ups per second of every thread;
  latency    (latency.py) a device node created (or removed) in the fake /dev, then the new
             window title seen through PropertyNotify, beside the floor the tick sets;
  scan       (scan.py) bench_ports' rows (the scan against its syscall floor);
  storm      (storm.py) a port's arrival behind 1000 to 10000 unrelated /dev events, beside
             the same with none in front; the watcher's cost when it polls /dev without
             inotify, beside the inotify watch;
  tick       (tick.py) bench_tick: the caption writes of a 1000-event burst, the tick's
             duration beside a clip playing on another thread, and the tooltip reads;
  watch      (watch.py) bench_watch: the watcher's filter per /dev event and one polling
             pass, each beside its system-call floor;
  modem      (modem.py) a port's tooltip shown with a ModemManager on a private system bus
             that never answers, beside the same with no system bus;
  hardening  (hardening.py, with --unhardened) start-up and resident and private memory of
             the program beside the same Release build without the hardening flags.
"""

import argparse
import os
import sys
import time

# Importing perf puts the end-to-end package (plovik_e2e) on the import path.
from perf import (hardening, hover, idle, latency, memory, modem, scan, startup, storm, tick,
                  watch)
from perf.table import Table
from plovik_e2e.fakedev import namespaces_available
from plovik_e2e.xsession import XSession


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the Release build folder")
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--startup-runs", type=int, default=15)
    parser.add_argument("--latency-pairs", type=int, default=50)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--storm-runs", type=int, default=5)
    parser.add_argument("--polling-seconds", type=float, default=20.0)
    parser.add_argument("--hovers", type=int, default=15, help="tooltips timed in each "
                        "setting of the modem section")
    parser.add_argument("--previous", help="another build's program, measured beside this "
                        "one in the start-up, memory, hover, idle and latency sections")
    parser.add_argument("--previous-bare", help="the bare window built for the previous "
                        "build's toolkit, measured beside the two in start-up and memory")
    parser.add_argument("--previous-probe", help="the previous build's line height probe "
                        "(default: tests/e2e/line_height_probe in its build folder)")
    parser.add_argument("--previous-label", default=startup.PREVIOUS_NAMES["previous"],
                        help="what the table calls the previous build")
    parser.add_argument("--previous-bare-label",
                        default=startup.PREVIOUS_NAMES["previous bare"],
                        help="what the table calls the previous build's bare window")
    parser.add_argument("--only", help="comma-separated sections to run (startup, memory, "
                        "hover, idle, latency, storm, modem, hardening, scan, tick, watch); "
                        "all when not given")
    parser.add_argument("--unhardened", help="a Release build folder of the program without "
                        "the hardening flags: the baseline of the hardening rows")
    args = parser.parse_args()
    wanted = set(args.only.split(",")) if args.only else None

    def runs(section):
        return wanted is None or section in wanted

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

    previous = os.path.abspath(args.previous) if args.previous else None
    previous_bare = os.path.abspath(args.previous_bare) if args.previous_bare else None
    previous_probe = args.previous_probe
    if previous and not previous_probe:
        own = os.path.join(os.path.dirname(previous), "tests", "e2e", "line_height_probe")
        previous_probe = own if os.path.exists(own) else probe
    label = args.previous_label
    names = {"previous": label, "previous bare": args.previous_bare_label}
    # Pages of a binary just linked stay dirty in the page cache until written back, and
    # smaps counts them as private dirty: write them back before anything is measured.
    os.sync()
    load_at_start = os.getloadavg()
    table = Table()
    with XSession() as session:
        if runs("startup"):
            progress(f"start-up, {args.startup_runs} runs of each")
            startup_s = startup.measure(session, plovik, bare, args.startup_runs, previous,
                                        previous_bare)
            startup.add_rows(table, startup_s, args.startup_runs, names)
        if runs("memory"):
            progress("memory with ten ports")
            memory.add_rows(table, memory.measure(session, plovik, bare, probe,
                                                    previous=previous,
                                                    previous_bare=previous_bare,
                                                    previous_probe=previous_probe), names)
        if previous and runs("hover"):
            progress(f"the row tooltip on the screen, {args.hovers} hovers of each")
            hover.add_rows(table, hover.measure(session, {"plovik": (plovik, probe),
                                                          "previous": (previous,
                                                                       previous_probe)},
                                                args.hovers), names)
        if runs("idle"):
            progress(f"idle cost over {args.idle_seconds:g} s")
            idle.add_rows(table, idle.measure(session, plovik, bare, args.idle_seconds, previous),
                          label)
        if runs("latency"):
            progress(f"event latency, {args.latency_pairs} arrivals and departures")
            arrivals, departures = latency.measure(session, plovik, args.latency_pairs,
                                                   args.seed)
            old = None
            if previous:
                progress(f"event latency of the {label}")
                old = latency.measure(session, previous, args.latency_pairs, args.seed)
            latency.add_rows(table, arrivals, departures, old, label)
        if runs("storm"):
            progress(f"arrivals behind storms, {args.storm_runs} of each size; polling "
                     f"for {args.polling_seconds:g} s")
            storm.add_rows(table, storm.measure(session, plovik, args.storm_runs,
                                                args.polling_seconds))
        if runs("modem"):
            progress(f"tooltips beside a silent ModemManager, {args.hovers} hovers of each")
            measured, why = modem.measure(session, plovik, probe, args.hovers)
            modem.add_rows(table, measured, why, args.hovers)
        if args.unhardened and runs("hardening"):
            progress(f"hardening: start-up, {args.startup_runs} runs of each, and memory")
            plain = os.path.join(os.path.abspath(args.unhardened), "plovik")
            hardening.add_rows(table, hardening.measure(session, plovik, plain,
                                                        args.startup_runs))
    if runs("scan"):
        progress("bench_ports")
        scan.add_rows(table, scan.run(os.path.join(build, "bench", "ports", "bench_ports")))
    if runs("tick"):
        progress("bench_tick")
        burst, ticks, tooltips = tick.run(os.path.join(build, "bench", "tick", "bench_tick"))
        tick.add_rows(table, burst, ticks, tooltips)
    if runs("watch"):
        progress("bench_watch")
        watch.add_rows(table, watch.run(os.path.join(build, "bench", "watch", "bench_watch")))

    print()
    table.print()
    start, end = load_at_start, os.getloadavg()
    print(f"machine: {os.cpu_count()} cores; load average (1, 5, 15 min) "
          f"{start[0]:.2f} {start[1]:.2f} {start[2]:.2f} at the start, "
          f"{end[0]:.2f} {end[1]:.2f} {end[2]:.2f} at the end; other work on the machine "
          "disturbs every figure, so medians are given")


if __name__ == "__main__":
    main()
