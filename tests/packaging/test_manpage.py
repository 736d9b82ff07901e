"""The manual page renders without a single warning, on the terminal devices man uses in
UTF-8 and in plain ASCII locales, and on groff's default typesetter."""

import os
import subprocess
import unittest

from support import DATA_DIR

PAGE = os.path.join(DATA_DIR, "plovik.1")


class ManualPage(unittest.TestCase):
    def check_clean(self, args, env=None):
        run = subprocess.run(args, capture_output=True, text=True, timeout=60,
                             env=dict(os.environ, **(env or {})))
        self.assertEqual(run.returncode, 0, run.stderr)
        # groff reports warnings on standard error but still exits 0.
        self.assertEqual(run.stderr, "")
        return run.stdout

    def test_man_renders_without_warnings(self):
        for locale in ("C.UTF-8", "C"):
            with self.subTest(locale=locale):
                out = self.check_clean(["man", "--warnings", "-l", PAGE],
                                       {"LC_ALL": locale, "MANWIDTH": "80"})
                self.assertIn("TTY ports :", out)

    def test_groff_renders_without_warnings(self):
        for device in ("utf8", "ascii", "ps"):
            with self.subTest(device=device):
                self.check_clean(["groff", "-ww", "-man", "-z", f"-T{device}", PAGE])

    def test_sections_a_reader_looks_for(self):
        out = self.check_clean(["man", "-l", PAGE], {"LC_ALL": "C.UTF-8", "MANWIDTH": "80"})
        headings = [line for line in out.splitlines() if line and not line[0].isspace()]
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "MOUSE", "KEYS", "MENU", "SOUNDS",
                        "OPTIONS", "EXIT STATUS", "FILES"):
            self.assertIn(section, headings)
        # Non-ASCII marks fall back to ASCII where the device has no glyph for them.
        ascii_out = self.check_clean(["man", "-l", PAGE], {"LC_ALL": "C", "MANWIDTH": "80"})
        self.assertIn('"[x]  NAME"', ascii_out)
        self.assertIn("\u2611  NAME", out)


if __name__ == "__main__":
    unittest.main()
