"""Where the window opens: in the middle of the screen, or where --geometry puts it."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e import base  # noqa: E402
from plovik_e2e.base import line_height, setUpModule, tearDownModule  # noqa: E402,F401
from plovik_e2e.program import program_path  # noqa: E402

class Geometry(base.FakeTreeCase):
    def run_plovik(self, args, env=None):
        return subprocess.run([program_path(), *args], env=env or self.session.env,
                              capture_output=True, text=True, timeout=20)

    def frame(self):
        """(left, top, right, bottom) of the window's frame on the screen."""
        x, y, w, h = self.window.geometry()
        left, right, top, bottom = self.window.prop("_NET_FRAME_EXTENTS")
        return x - left, y - top, x + w + right, y + h + bottom

    def test_corners(self):
        width, height = self.session.width, self.session.height
        size = (150, 4 * line_height() + 5)
        cases = [
            # Each form of the option, and the edges the frame must touch.
            (["--geometry=-0+0"], {"right": width, "top": 0}),
            (["--geometry", "+0+0"], {"left": 0, "top": 0}),
            (["-geometry", "-0-0"], {"right": width, "bottom": height}),
            (["--geometry=+0-0"], {"left": 0, "bottom": height}),
        ]
        for args, edges in cases:
            with self.subTest(args=args):
                self.start(settle=0, args=args)
                left, top, right, bottom = self.frame()
                where = {"left": left, "top": top, "right": right, "bottom": bottom}
                self.assertEqual({edge: where[edge] for edge in edges}, edges, where)
                # Only the place changes.
                self.assertEqual(self.window.geometry()[2:], size)
                hints = self.window.size_hints()
                self.assertEqual((hints["min"], hints["max"]), (size, size))
                self.assertIn("_NET_WM_STATE_ABOVE", self.window.state())
                self.assertEqual(self.close_window(), 0)
                self.assertEqual(self.program.stderr(), "")

    def test_offset_from_the_right_edge(self):
        self.start(settle=0, args=["--geometry=-30+40"])
        left, top, right, bottom = self.frame()
        self.assertEqual((self.session.width - right, top), (30, 40))

    def test_refused_values(self):
        cases = [
            (["--geometry=top-right"], "not a position"),
            (["--geometry", "150x81-0+0"], "size is fixed"),
            (["-geometry", "200x100"], "size is fixed"),
            (["--geometry=+10"], "both offsets"),
            (["--geometry"], "needs a position"),
        ]
        before = self.session.run(["wmctrl", "-l"]).stdout
        for args, says in cases:
            with self.subTest(args=args):
                result = self.run_plovik(args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "", "a refused value comes before the banner")
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertIn(says, lines[0])
        self.assertEqual(self.session.run(["wmctrl", "-l"]).stdout, before, "no window")

    def test_value_is_checked_before_the_display_is_opened(self):
        env = dict(self.session.env, DISPLAY=":65000")
        result = self.run_plovik(["--geometry=corner"], env)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertIn("--geometry=corner", result.stderr)
        self.assertNotIn("display", result.stderr)
        # A good value gets as far as the display.
        result = self.run_plovik(["--geometry=-0+0"], env)
        self.assertNotEqual(result.returncode, 2)
        self.assertIn("cannot open display", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
