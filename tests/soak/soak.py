#!/usr/bin/env python3
"""Endurance run of the real program, normally its AddressSanitizer + UBSan build.

The program runs under Xvfb and openbox in a private mount namespace whose /dev and
/sys/class/tty are fake trees changed from outside, while this script, for the given time,
creates and removes fake ports in random bursts (seeded, bounded), clicks rows, scrolls with
keys and the wheel, and rescans through the context menu. At the end it checks:

  - the list equals the ports present, read through the clipboard after the churn has
    stopped (events alone must converge) and again after a final "scan ports" (which also
    sorts it);
  - resident memory after the warm-up grew by less than 1 % (checked for a program built
    without AddressSanitizer: the sanitizer's allocator keeps growing by itself, about
    0.5 MB a minute here, while the same churn leaves a normal build flat; a sanitized
    program's growth is reported only, so run the soak on both builds);
  - the desktop's close request ends the program with status 0;
  - the program's standard error holds no sanitizer report.

It prints one summary line and exits non-zero on any failure.

  soak.py PROGRAM [--seconds 300] [--seed N] [--warmup 30] [--sound system|file]

Without root (no private mount namespace) it reports itself skipped and exits 0.
"""

import argparse
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from plovik_e2e.fakedev import FakeDevices, namespaces_available  # noqa: E402
from plovik_e2e.listview import TICK, ListReader  # noqa: E402
from plovik_e2e.procfs import status_number  # noqa: E402
from plovik_e2e.program import Program  # noqa: E402
from plovik_e2e.xsession import XSession  # noqa: E402

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# The sanitizer settings of scripts/test, for a run started by hand; scripts/test exports
# its own and those are kept.
SANITIZER_DEFAULTS = {
    "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1:strict_string_checks=1",
    "LSAN_OPTIONS": f"suppressions={REPO}/tests/sanitizers/lsan.supp:print_suppressions=0",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error", "LeakSanitizer")
RESTING = "TTY ports :"
# The fixed UART is always there, so the list is never empty; the others come and go.
FIXED = ["ttyS0"]
POOL = [f"ttyUSB{i}" for i in range(16)] + [f"ttyACM{i}" for i in range(8)]
MAX_PRESENT = 14
MAX_BURST = 40  # more than the event ring holds, so full-ring waits happen
MEMORY_LIMIT = 0.01
KEYS = ["Up", "Down", "Prior", "Next", "Home", "End"]
CLIP_BYTES = 17640 * 2
# ASan keeps freed blocks in a quarantine of 256 MB by default, so resident memory grows with
# every byte freed until that much is held, whatever the program does. The soak bounds it to
# keep the sanitized program's size near the program's own; use-after-free of recently freed
# blocks is still caught.
QUARANTINE = "quarantine_size_mb=4"


def alsa_file_device(folder):
    """An ALSA configuration whose "default" device writes every clip into a file (each new
    stream overwrites it) over the null device; returns (config path, output path)."""
    out = os.path.join(folder, "sound.raw")
    conf = os.path.join(folder, "asound.conf")
    with open(conf, "w") as f:
        f.write('pcm.!default {\n  type file\n  slave.pcm { type null }\n'
                f'  file "{out}"\n  format "raw"\n  truncate true\n}}\n')
    return conf, out


def natural_key(name):
    """The program's order for the names this script uses: ttyS ports first, then by
    the letters, then by the trailing number's value."""
    m = re.fullmatch(r"(\D*)(\d*)", name)
    return (not name.startswith("ttyS"), m.group(1), int(m.group(2) or 0))


def is_sanitized(path):
    """True for a program built with AddressSanitizer (it imports the runtime's start)."""
    with open(path, "rb") as f:
        return b"__asan_init" in f.read()


def vm_rss_kib(pid):
    return status_number(pid, "VmRSS")


class Soak:
    def __init__(self, session, devices, program, args, sound_out):
        self.sound_out = sound_out
        self.session = session
        self.devices = devices
        self.program = program
        self.args = args
        self.rng = random.Random(args.seed)
        self.present = set(FIXED)
        self.ever = set(FIXED)
        self.events = self.clicks = self.copies = self.rescans = 0
        self.keys = self.wheels = self.bursts = 0
        self.samples = []  # (seconds since start, VmRSS KiB)
        self.failures = []
        self.baseline_saved = False

    # --- setup ------------------------------------------------------------------------
    def start(self):
        for name in FIXED:
            self.devices.add_uart(name)
        self.program.start()
        self.window = self.program.wait_window(timeout=60)
        self.pid = self.program.window_pid()
        probe = os.environ.get("PLOVIK_LINE_HEIGHT_PROBE")
        h = int(subprocess.run([probe], capture_output=True, text=True, check=True).stdout)
        self.view = ListReader(self.session, self.window, h)
        time.sleep(5 * TICK)

    # --- actions ----------------------------------------------------------------------
    def add(self, name):
        self.devices.add_usb(name)
        self.present.add(name)
        self.ever.add(name)
        self.events += 1  # the node's creation; the class entry is not watched

    def remove(self, name):
        self.devices.remove(name)
        self.present.discard(name)
        self.events += 1

    def burst(self):
        """A run of additions and removals within a few milliseconds."""
        self.bursts += 1
        for _ in range(self.rng.randint(1, MAX_BURST)):
            absent = [n for n in POOL if n not in self.present]
            removable = sorted(self.present - set(FIXED))
            grow = absent and (len(self.present) < MAX_PRESENT and self.rng.random() < 0.55
                               or not removable)
            if grow:
                self.add(self.rng.choice(absent))
            elif removable:
                self.remove(self.rng.choice(removable))

    def click(self):
        self.clicks += 1
        y = self.rng.choice([self.view.row_y(r) for r in range(1, 5)] +
                            [self.view.half_row_y(k) for k in range(1, 4)])
        if self.rng.random() < 0.3:
            # Read back what the click copied: a path of a port this run has made, or
            # nothing where the place shows no name.
            text = self.view.click_and_read(75, y)
            if text is not None:
                self.copies += 1
                m = re.fullmatch(r"/dev/(\S+)\n", text)
                if not m or m.group(1) not in self.ever:
                    self.failures.append(f"a click copied {text!r}")
        else:
            self.window.click(75, y)

    def key(self):
        self.keys += 1
        self.window.key(*[self.rng.choice(KEYS) for _ in range(self.rng.randint(1, 4))])

    def wheel(self):
        self.wheels += 1
        self.window.click(75, self.view.row_y(2), button=self.rng.choice([4, 5]))

    def rescan(self):
        self.rescans += 1
        self.window.click(75, self.view.row_y(2), button=3)
        time.sleep(0.3)
        self.session.run(["xdotool", "key", "Down", "Down", "Return"], check=True)

    def sample_memory(self, t0):
        t = time.monotonic() - t0
        self.samples.append((t, vm_rss_kib(self.pid)))
        if t >= self.args.warmup and not self.baseline_saved:
            self.baseline_saved = self.save_smaps("soak-smaps-warm.txt")

    def run(self):
        actions = [(self.burst, 3), (self.click, 4), (self.key, 3), (self.wheel, 2),
                   (self.rescan, 1)]
        weights = [w for _, w in actions]
        t0 = time.monotonic()
        end = t0 + self.args.seconds
        next_sample = t0
        while time.monotonic() < end:
            if self.program.proc.poll() is not None:
                self.failures.append(f"the program ended early with {self.program.proc.returncode}")
                return
            action = self.rng.choices([a for a, _ in actions], weights)[0]
            action()
            time.sleep(self.rng.uniform(0, 0.3))
            if time.monotonic() >= next_sample:
                self.sample_memory(t0)
                next_sample += 1.0
        self.sample_memory(t0)
        self.save_smaps("soak-smaps-end.txt")

    # --- checks -----------------------------------------------------------------------
    def read_list(self):
        """The whole list as the window shows it, and whether its length is exactly that
        of the present set (for five or more, the down arrow is gone at the last start and
        shows one entry earlier)."""
        time.sleep(3 * TICK)
        n = len(self.present)
        if n <= 4:
            return self.view.visible_names(n), True
        names = self.view.all_names(n)
        self.window.key("Home", *["Down"] * (n - 4))
        time.sleep(3 * TICK)
        at_end = self.view.arrows()
        self.window.key("Up")
        time.sleep(3 * TICK)
        before_end = self.view.arrows()
        return names, at_end == (True, False) and before_end[1]

    def check_list(self, stage, ordered):
        names, length_ok = self.read_list()
        want = sorted(self.present, key=natural_key)
        if not length_ok:
            self.failures.append(f"{stage}: the list is not {len(want)} entries long")
        if ordered:
            if names != want:
                self.failures.append(f"{stage}: the list reads {names}, expected {want}")
        elif sorted(n or "" for n in names) != sorted(want):
            self.failures.append(f"{stage}: the list holds {sorted(n or '' for n in names)}, "
                                 f"present are {sorted(want)}")

    def save_smaps(self, name):
        """Keeps the program's memory map in the artifacts folder (for a look at what grew)."""
        artifacts = os.environ.get("PLOVIK_ARTIFACTS")
        if artifacts:
            os.makedirs(artifacts, exist_ok=True)
            with open(f"/proc/{self.pid}/smaps") as src, \
                    open(os.path.join(artifacts, name), "w") as dst:
                dst.write(src.read())
        return True

    def memory_growth(self):
        first, last = self.memory_ends()
        if not first:
            self.failures.append("too few memory samples after the warm-up")
            return 0.0
        return (last - first) / first

    def memory_ends(self):
        """Resident size (KiB) just after the warm-up and at the end, each the median of ten
        one-second samples, so a passing peak on either side does not count."""
        after = [kib for t, kib in self.samples if t >= self.args.warmup]
        if len(after) < 20:
            return 0, 0
        return statistics.median(after[:10]), statistics.median(after[-10:])

    def finish(self):
        # Let the last burst drain: at most MAX_BURST events, 19 per tick.
        time.sleep(1.0)
        self.window.wait_title(lambda t: t == RESTING, timeout=5)
        self.check_list("events alone", ordered=False)
        self.rescan()
        self.check_list("after scan ports", ordered=True)

        artifacts = os.environ.get("PLOVIK_ARTIFACTS")
        if artifacts:
            os.makedirs(artifacts, exist_ok=True)
            with open(os.path.join(artifacts, "soak-memory.csv"), "w") as f:
                f.write("seconds,vmrss_kib\n")
                f.writelines(f"{t:.1f},{k}\n" for t, k in self.samples)
        growth = self.memory_growth()
        if growth >= MEMORY_LIMIT and not self.args.sanitized:
            first, last = self.memory_ends()
            self.failures.append(f"resident memory grew {growth:.2%} after the warm-up "
                                 f"({first:.0f} KiB -> {last:.0f} KiB)")

        self.session.run(["wmctrl", "-i", "-c", hex(self.window.wid)], check=True)
        try:
            status = self.program.wait_exit(timeout=60)
        except subprocess.TimeoutExpired:
            status = None
            self.failures.append("the program did not end on the close request")
        if status not in (0, None):
            self.failures.append(f"the program ended with status {status}")
        if self.sound_out and self.events and (not os.path.exists(self.sound_out)
                                               or os.path.getsize(self.sound_out) != CLIP_BYTES):
            self.failures.append("no whole clip reached the sound device")
        err = self.program.stderr()
        for mark in SANITIZER_MARKS:
            if mark in err:
                self.failures.append(f"sanitizer report on standard error ({mark})")
                break
        if self.failures and err.strip():
            artifacts = os.environ.get("PLOVIK_ARTIFACTS")
            if artifacts:
                os.makedirs(artifacts, exist_ok=True)
                with open(os.path.join(artifacts, "soak-stderr.txt"), "w") as f:
                    f.write(err)
            print(err[-4000:], file=sys.stderr)
        return growth


def main():
    parser = argparse.ArgumentParser(description="Endurance run of the real program.")
    parser.add_argument("program", help="the program to run, e.g. build-asan/plovik")
    parser.add_argument("--seconds", type=float, default=300.0, help="length of the churn")
    parser.add_argument("--seed", type=int, default=20240601)
    parser.add_argument("--warmup", type=float, default=30.0,
                        help="seconds before the memory baseline is taken")
    parser.add_argument("--line-height-probe", help="the line_height_probe program")
    parser.add_argument("--sound", choices=("system", "file"), default="system",
                        help="ALSA as the machine has it configured (default), or a "
                        "\"default\" device that writes each clip to a file, which is then "
                        "checked")
    args = parser.parse_args()
    if args.line_height_probe:
        os.environ["PLOVIK_LINE_HEIGHT_PROBE"] = args.line_height_probe
    if not os.environ.get("PLOVIK_LINE_HEIGHT_PROBE"):
        guess = os.path.join(os.path.dirname(os.path.abspath(args.program)), "tests", "e2e",
                             "line_height_probe")
        os.environ["PLOVIK_LINE_HEIGHT_PROBE"] = guess
    if args.seconds < args.warmup + 20:
        sys.exit("--seconds must exceed --warmup by 20 s at least (memory samples)")

    for name, value in SANITIZER_DEFAULTS.items():
        os.environ.setdefault(name, value)
    ok, why = namespaces_available()
    if not ok:
        print(f"soak skipped: {why}")
        return 0

    args.sanitized = is_sanitized(args.program)
    if "quarantine_size_mb" not in os.environ["ASAN_OPTIONS"]:
        os.environ["ASAN_OPTIONS"] += ":" + QUARANTINE

    with XSession() as session, FakeDevices() as devices, \
            tempfile.TemporaryDirectory(prefix="plovik-soak-") as sound_dir:
        env, sound_out = {}, None
        if args.sound == "file":
            os.chmod(sound_dir, 0o755)
            conf, sound_out = alsa_file_device(sound_dir)
            env["ALSA_CONFIG_PATH"] = conf
        program = Program(session, wrapper=devices.launcher(), path=os.path.abspath(args.program),
                          env=env)
        soak = Soak(session, devices, program, args, sound_out)
        try:
            soak.start()
            soak.run()
            growth = soak.finish() if not soak.failures else 0.0
        finally:
            program.stop()

    first, last = soak.memory_ends()
    print(f"soak {args.seconds:.0f} s, seed {args.seed}: events {soak.events} in "
          f"{soak.bursts} bursts, clicks {soak.clicks} ({soak.copies} copies read back), "
          f"keys {soak.keys}, wheel {soak.wheels}, rescans {soak.rescans}, memory growth "
          f"{growth:+.2%} after warm-up ({first:.0f} KiB -> {last:.0f} KiB"
          f"{'; sanitizer allocator, not checked' if args.sanitized else ''}), "
          f"present at end {len(soak.present)}: "
          f"{'PASS' if not soak.failures else 'FAIL'}")
    for failure in soak.failures:
        print(f"  failure: {failure}")
    return 1 if soak.failures else 0


if __name__ == "__main__":
    sys.exit(main())
