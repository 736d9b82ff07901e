"""Scan: bench_ports' rows, the port scan against its system-call floor."""

import subprocess


def run(path):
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


def add_rows(table, scan):
    table.section("scan scaling: ScanPorts vs its syscall floor (bench_ports, CPU time, "
                  "median of 5)")
    for row in scan:
        r = row["ratio"]
        table.add(f"{row['entries']} entries, {row['ports']} ports, us/entry",
                  f"{row['scan']:.3f}", f"{row['floor']:.3f}", r, "<= 1.30", r <= 1.30)
