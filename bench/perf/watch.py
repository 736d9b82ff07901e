"""Watch: bench_watch's rows, the watcher's filter in a storm and one polling pass, each
beside its system-call floor (CPU time, median of 5)."""

import json
import subprocess
import tempfile


def run(path):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([path, "--benchmark_repetitions=5",
                        "--benchmark_report_aggregates_only=true",
                        f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        report = json.load(open(out.name))
    rows = {}
    for b in report["benchmarks"]:
        if b.get("error_occurred"):
            raise RuntimeError(f"{b['name']}: {b.get('error_message')}")
        if b.get("aggregate_name") == "median":
            # CPU time per item: per /dev event for the storm, per entry for a pass.
            rows[b["run_name"]] = 1e9 / b["items_per_second"] if b.get("items_per_second") \
                else b["cpu_time"]
    return rows


def add_rows(table, rows):
    table.section("watcher costs (bench_watch, CPU time, median of 5; floor: the same "
                  "system calls, nothing kept)")
    ratio = rows["BM_StormOfUnrelatedNames"] / rows["BM_StormFloor"]
    table.add("storm: an unrelated /dev event, ns", f"{rows['BM_StormOfUnrelatedNames']:.0f}",
              f"{rows['BM_StormFloor']:.0f}", ratio, "<= 1.30", ratio <= 1.30)
    table.add("storm: an event of a known port, ring included, ns",
              f"{rows['BM_EventsOfKnownPorts']:.0f}", "", None, "", None)
    ratio = rows["BM_PollPass"] / rows["BM_PollFloor"]
    table.add("polling pass over 300 entries, ns per entry", f"{rows['BM_PollPass']:.0f}",
              f"{rows['BM_PollFloor']:.0f}", ratio, "<= 1.30", ratio <= 1.30)
