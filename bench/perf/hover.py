"""The row tooltip on the screen: the pointer moved onto a port's row (a motion sent through
XTest) to the map of the tooltip's window, seen through SubstructureNotify on the root, with
no system bus; GTK's own delay before a tooltip shows is in it. Today's build beside a
previous one, each with the line height of its own build's row font."""

import shutil
import statistics
import tempfile

from plovik_e2e.fakedev import FakeDevices

from .memory import line_height
from .modem import MODEM_PORT, OTHER_PORT, hover_times
from .startup import PREVIOUS_NAMES


def measure(session, programs, hovers):
    """{key: milliseconds of each hover} for `programs` ({key: (program, line height
    probe)}), one program after the other among the same two fake ports."""
    devices = FakeDevices()
    empty = tempfile.mkdtemp(prefix="plovik-nobus-")
    try:
        devices.add_usb(MODEM_PORT)
        devices.add_usb(OTHER_PORT)
        return {key: hover_times(session, program, devices, empty, line_height(probe), hovers)
                for key, (program, probe) in programs.items()}
    finally:
        shutil.rmtree(empty, ignore_errors=True)
        devices.close()


def add_rows(table, times, names=None):
    """`names`: what the table calls the previous build."""
    label = (names or PREVIOUS_NAMES)["previous"]
    hovers = len(times["plovik"])
    table.section(f"the row tooltip on the screen: pointer on a row -> its tooltip mapped "
                  f"(GTK's delay included), no system bus, median of {hovers} hovers "
                  f"(baseline: {label})")
    ours, old = times["plovik"], times["previous"]
    table.add("a port's tooltip: GTK 3 build", f"{statistics.median(ours):.1f} ms",
              f"{statistics.median(old):.1f} ms", statistics.median(ours) /
              statistics.median(old), "", None)
    table.add("  the slowest hover of each", f"{max(ours):.1f} ms", f"{max(old):.1f} ms",
              max(ours) / max(old), "", None)
