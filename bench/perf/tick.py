"""Tick: bench_tick's caption writes of a 1000-event burst, the tick's duration beside a
clip playing on another thread, and the tooltip reads beside the quiet tick."""

import json
import subprocess
import tempfile


def run(path):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([path, "--benchmark_enable_random_interleaving=true",
                        f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        report = json.load(open(out.name))
    burst, ticks, tooltips = None, {}, {}
    for b in report["benchmarks"]:
        if b.get("error_occurred"):
            raise RuntimeError(f"{b['name']}: {b.get('error_message')}")
        if b["name"].startswith("BM_BurstRender"):
            burst = b
        elif b["name"].startswith("BM_Tick/") and b.get("aggregate_name") == "median":
            mode = int(b["name"].split("/")[1].split(":")[1])
            ticks[mode] = b
        elif b.get("aggregate_name") == "median" and b["name"].startswith(
                ("BM_DescribePort", "BM_StablePath", "BM_ExplainUnlistedPorts",
                 "BM_HolderScanFloor", "BM_BlankPlace")):
            tooltips[b["name"].split("/repeats:")[0]] = b
    return burst, ticks, tooltips


def add_rows(table, burst, ticks, tooltips):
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

    table.section("tooltips, read on the GUI thread when asked, beside the quiet tick "
                  "(bench_tick, median of 5)")
    for name, label, goal in (
            ("BM_DescribePort", "a port's tooltip: 3 links in a /dev of 300, this machine's "
             "processes", 1000.0),
            ("BM_DescribePortHolders/0", "the same, its holder among this machine's processes",
             None),
            ("BM_DescribePortHolders/500", "the same with 500 more processes asleep", 5000.0),
            ("BM_StablePath", "what a middle click copies, same tree", None),
            ("BM_ExplainUnlistedPorts", "why ports are not listed: 60 class entries", None),
            ("BM_BlankPlace/0", "the blank place's tooltip: 5 departures, 3 USB devices without "
             "a port, unlisted ports, this machine's processes", None),
            ("BM_DescribePortHere", "this machine's ttyS0 from the real /sys", None)):
        if name not in tooltips:
            continue
        t = tooltips[name]["real_time"]
        table.add(label, f"{t:.2f} us", f"{quiet:.2f} us", t / quiet,
                  "" if goal is None else f"< {goal:.0f} us", None if goal is None else t < goal)
    # The holder scan beside the system calls it cannot do without: where the goal above is
    # missed, this says whether the scan or the machine's system calls are the cost.
    scan, floor = (tooltips.get(n) for n in ("BM_DescribePortHolders/500",
                                             "BM_HolderScanFloor/500"))
    if scan and floor:
        r = scan["real_time"] / floor["real_time"]
        table.add("the tooltip with 500 more processes, beside its floor: one open per "
                  "descriptor table and one stat per descriptor", f"{scan['real_time']:.2f} us",
                  f"{floor['real_time']:.2f} us", r, "<= 1.10", r <= 1.10)
    # The kernel's lock table, read once per showing: the same tooltip beside a table of
    # 200 locks, against one with none, both through the same tree of links to /proc.
    locks, bare = (tooltips.get(n) for n in ("BM_DescribePortLocks/200",
                                             "BM_DescribePortLocks/0"))
    if locks and bare:
        r = locks["real_time"] / bare["real_time"]
        table.add("the tooltip with 500 more processes and 200 lines in /proc/locks, beside "
                  "no locks", f"{locks['real_time']:.2f} us", f"{bare['real_time']:.2f} us", r,
                  "<= 1.10", r <= 1.10)
    # The blank place reads the same process table once for all its lines: at most 2 ms
    # beyond the row tooltip among the same processes.
    blank = tooltips.get("BM_BlankPlace/500")
    if scan and blank:
        extra = blank["real_time"] - scan["real_time"]
        table.add("the blank place's tooltip with 500 more processes, beside the row's",
                  f"{blank['real_time']:.2f} us", f"{scan['real_time']:.2f} us",
                  blank["real_time"] / scan["real_time"], "<= row + 2000 us", extra <= 2000.0)
