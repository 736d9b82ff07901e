"""The README's pictures: every picture it shows is in the tree, and the generator in docs/
still remakes them from the program in this build (it checks what the window shows before
it writes a picture)."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from support import BUILD_DIR, HERE, SOURCE_DIR, png_size

sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from plovik_e2e.fakedev import namespaces_available  # noqa: E402

DOCS = os.path.join(SOURCE_DIR, "docs")


def readme_pictures():
    with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as f:
        return re.findall(r"!\[[^\]]*\]\(([^)\s]+)\)", f.read())


class Pictures(unittest.TestCase):
    def test_readme_pictures_are_pngs_in_the_tree(self):
        pictures = readme_pictures()
        self.assertIn("docs/screenshot.png", pictures)
        self.assertIn("docs/screenshot-arrival.png", pictures)
        for picture in pictures:
            with self.subTest(picture=picture):
                png_size(os.path.join(SOURCE_DIR, picture))

    def test_generator_remakes_every_committed_picture(self):
        ok, why = namespaces_available()
        if not ok:
            self.skipTest(why)
        out = tempfile.mkdtemp(prefix="plovik-pictures-")
        self.addCleanup(shutil.rmtree, out, ignore_errors=True)
        run = subprocess.run(["/usr/bin/python3", os.path.join(DOCS, "make-screenshots"),
                              "--build", BUILD_DIR, "--out", out],
                             capture_output=True, text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        committed = sorted(n for n in os.listdir(DOCS) if n.endswith(".png"))
        self.assertEqual(sorted(os.listdir(out)), committed)
        for name in committed:
            with self.subTest(picture=name):
                # Font rendering may differ between machines; the size of the framed
                # window may not.
                self.assertEqual(png_size(os.path.join(out, name)),
                                 png_size(os.path.join(DOCS, name)))


if __name__ == "__main__":
    unittest.main()
