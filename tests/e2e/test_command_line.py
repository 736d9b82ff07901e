"""The command line of the real program, without a display (DISPLAY and WAYLAND_DISPLAY
unset): an option it does not know, or one that does not fit, is refused in one line on
standard error with status 2 and nothing on standard output, before the banner and before
any display; --help lists GTK's options after the program's own; a start of the window
writes the banner and only then finds that no display can be opened."""

import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.program import program_path, project_version  # noqa: E402
from plovik_e2e.report import no_display_env  # noqa: E402

BANNER = "Plovik Utility\nCopyright (c) 2025 the Plovik developers\nbuild: 9-jan-2025\n"
# Options of GTK's own.
GTK_OPTIONS = ("--display=DISPLAY", "--class=CLASS", "--name=NAME", "--gtk-module=MODULES")


def run(args, stdout=subprocess.PIPE):
    return subprocess.run([program_path(), *args], env=no_display_env(),
                          stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                          text=True, timeout=30)


class CommandLine(unittest.TestCase):
    def test_refusals_are_one_line_on_standard_error_and_nothing_else(self):
        cases = [
            (["--explian"], "plovik: unknown option --explian; see plovik --help"),
            (["--bogus=1", "--geometry=-0+0"], "plovik: unknown option --bogus; see plovik --help"),
            # A JSON pipe gets nothing at all.
            (["--explain", "--json", "--bogus"],
             "plovik: unknown option --bogus; see plovik --help"),
            (["--json"], "plovik: --json goes with --explain"),
            (["--explain", "--display=:1"], "plovik: --display=:1: not an option of --explain"),
            (["--help", "-y"], "plovik: unknown option -y; see plovik --help"),
            # The window's own usage errors come before its banner.
            (["-geometry"], "plovik: -geometry needs a position, such as -geometry -0+0"),
            (["--geometry=150x81"], "plovik: --geometry=150x81: the window's size is fixed; "
                                    "give a position only, such as -0+0"),
        ]
        for args, says in cases:
            with self.subTest(args=args):
                result = run(args)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (2, "", says + "\n"))

    def test_terminal_answers_need_no_display(self):
        version = run(["--version"])
        self.assertEqual((version.returncode, version.stdout, version.stderr),
                         (0, f"plovik {project_version()}\n", ""))
        for args in (["--help"], ["-h", "--class=Plovik"]):
            with self.subTest(args=args):
                shown = run(args)
                self.assertEqual((shown.returncode, shown.stderr), (0, ""))
                self.assertTrue(shown.stdout.startswith("Usage: plovik"), shown.stdout)
                ours = shown.stdout.index("--version")
                for option in GTK_OPTIONS:
                    self.assertGreater(shown.stdout.find(option), ours, option)

    def test_a_closed_pipe_ends_the_output_quietly(self):
        # As it would any terminal program's, even though GTK ignores SIGPIPE once it has
        # read its options.
        reader, writer = os.pipe()
        os.close(reader)
        try:
            result = run(["--help"], stdout=writer)
        finally:
            os.close(writer)
        self.assertEqual((result.returncode, result.stderr), (-signal.SIGPIPE, ""))

    def test_the_window_writes_its_banner_before_it_looks_for_a_display(self):
        for args in ([], ["--geometry=-0+0", "--class=Plovik", "--", "--bogus"]):
            with self.subTest(args=args):
                result = run(args)
                self.assertEqual((result.returncode, result.stdout), (1, BANNER))
                self.assertIn("cannot open display", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
