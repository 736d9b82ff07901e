"""`plovik --explain` on the real program: in a private mount namespace over the same fake
tree as the window's tooltips, without a display, it prints the tooltips' own words for each
port and never opens a device node; --help and --version answer without a display too."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import setUpModule, tearDownModule  # noqa: E402,F401
from plovik_e2e.open_watch import OpenWatch  # noqa: E402
from plovik_e2e.program import program_path, project_version  # noqa: E402
from plovik_e2e.report import no_display_env, port_lines, run_explain  # noqa: E402
from plovik_e2e.tooltip_case import TooltipCase, words  # noqa: E402

NOBODY = 65534
BOARD_ID = "usb-Example_Maker_Plovik_Test_Board_PLV42-if00-port0"
BOARD_PATH = "pci-0000:00:14.0-usb-0:4:1.0-port0"


def unwrapped(text):
    """`text` folded by `words`, with the line breaks that the tooltip puts into a long path
    (after "/", "_" or "-") joined again, and no space at either end."""
    return re.sub(r"(?<=[/_\-]) ", "", words(text)).strip()


def run_plain(*args):
    return subprocess.run([program_path(), *args], env=no_display_env(), capture_output=True,
                          text=True, timeout=30)


class Explain(TooltipCase):
    def build_tree(self):
        d = self.devices
        d.add_usb_adapter("ttyUSB0", "1-4", "0403", "6001", "Example Maker",
                          "Plovik Test Board", "PLV42", by_id=BOARD_ID, by_path=BOARD_PATH)
        d.add_uart("ttyS0")
        d.add_silent_uart("ttyS1", uart_type="0")
        d.add_locked("ttyUSB7")

    def explain(self, *args):
        """`plovik --explain ARGS` in the tree's namespace as user NOBODY, without a display."""
        return run_explain(self.devices.launcher(user=NOBODY), *args)

    def test_the_report_says_what_the_tooltips_say(self):
        self.build_tree()
        full = self.explain()
        self.assertEqual(full.returncode, 0, full.stderr)
        self.assertNotIn("Plovik Utility", full.stdout, "no banner")
        one = self.explain(f"/dev/serial/by-id/{BOARD_ID}")
        self.assertEqual(one.returncode, 0, one.stderr)
        board = port_lines(full.stdout, "/dev/ttyUSB0")
        self.assertEqual(port_lines(one.stdout, "/dev/ttyUSB0"), board)
        self.assertEqual(board[-1], "plovik --explain ttyUSB0 prints a udev rule for a fixed name")
        self.assertIn("ttyS1: no hardware answers at this port", full.stdout)
        locked = [line.strip() for line in full.stdout.splitlines()
                  if line.strip().startswith("ttyUSB7: ")]
        self.assertEqual(len(locked), 1, full.stdout)
        self.assertTrue(locked[0].endswith(
            "; plovik --explain ttyUSB7 prints a udev rule that grants access"), locked[0])

        self.start(launcher={"user": NOBODY})
        self.assertEqual(self.view.visible_names(2), ["ttyS0", "ttyUSB0"])
        # The row tooltip holds the report's lines for the port, word for word.
        tooltip = self.tips.read_at(75, self.view.row_y(3))
        self.assertIsNotNone(tooltip, "the row's tooltip shows")
        self.assertEqual(unwrapped(self.folded(tooltip)), unwrapped(" ".join(board)))
        uart = self.tips.read_at(75, self.view.row_y(2))
        self.assertEqual(unwrapped(self.folded(uart)),
                         unwrapped(" ".join(port_lines(full.stdout, "/dev/ttyS0"))))
        # The blank place holds the report's lines for the TTYs that are not listed.
        blank = self.tips.read_at(75, self.view.row_y(1))
        self.assert_says(blank, "ttyS1: no hardware answers at this port", locked[0])

    def test_the_report_opens_no_device_node(self):
        self.build_tree()
        d = self.devices
        watched = [d.slave_path(name) for name in ("ttyS0", "ttyUSB0")] + [d.dev]
        with OpenWatch(watched) as watch:
            full = self.explain()
            one = self.explain("ttyS0")
            unknown = self.explain("ttyUSB9")
            self.assertEqual(watch.opened(), [], "the report opened device nodes")
        self.assertEqual((full.returncode, one.returncode), (0, 0), full.stderr + one.stderr)
        self.assertIn("/dev/ttyS0", full.stdout)
        self.assertIn("/dev/ttyUSB0", full.stdout)
        self.assertTrue(one.stdout.startswith("/dev/ttyS0\n"), one.stdout)
        self.assertNotIn("ttyUSB0", one.stdout)
        self.assertEqual(unknown.returncode, 1)
        self.assertEqual(unknown.stdout, "")
        self.assertEqual(unknown.stderr, "plovik: ttyUSB9: no such serial port\n")


class HelpAndVersion(unittest.TestCase):
    def test_help_and_version_answer_without_a_display(self):
        version = run_plain("--version")
        self.assertEqual((version.returncode, version.stdout, version.stderr),
                         (0, f"plovik {project_version()}\n", ""))
        for option in ("--help", "-h"):
            with self.subTest(option=option):
                shown = run_plain(option)
                self.assertEqual(shown.returncode, 0, shown.stderr)
                self.assertTrue(shown.stdout.startswith("Usage: plovik"), shown.stdout)
                for named in ("--explain", "--json", "--geometry", "--version"):
                    self.assertIn(named, shown.stdout)
                self.assertNotIn("Plovik Utility", shown.stdout, "no banner")
                self.assertEqual(shown.stderr, "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
