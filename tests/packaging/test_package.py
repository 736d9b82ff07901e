"""The Debian package: CPack builds it, lintian finds no error in it and no gap in the
program's hardening, its control fields say what the program needs, and the program
unpacked from it runs on an X desktop with the whole icon set on its window."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from support import (APP_ID, BUILD_DIR, EXPECTED_FILES, HERE, ICON_SIZES, check_gtk_depends,
                     hardening_tags, lintian)

sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from plovik_e2e.program import Program  # noqa: E402
from plovik_e2e.xsession import XSession  # noqa: E402


def parse_net_wm_icon(cardinals):
    """Splits a _NET_WM_ICON value (width, height, width * height ARGB pixels, repeated)
    into {(width, height): pixels}."""
    images = {}
    i = 0
    while i < len(cardinals):
        if i + 2 > len(cardinals):
            raise AssertionError(f"truncated icon header at {i}")
        w, h = cardinals[i], cardinals[i + 1]
        pixels = cardinals[i + 2:i + 2 + w * h]
        if w == 0 or h == 0 or len(pixels) != w * h:
            raise AssertionError(f"icon {w}x{h} at {i} has {len(pixels)} pixels")
        images[(w, h)] = list(pixels)
        i += 2 + w * h
    return images


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="plovik-deb-")
        out = os.path.join(cls.scratch, "out")
        # cpack's install step rewrites the build's install_manifest.txt with the package's
        # paths; a user uninstalls a source install from that file, so it is put back. The
        # test runs alone (RUN_SERIAL), so no other install writes it meanwhile.
        manifest = os.path.join(BUILD_DIR, "install_manifest.txt")
        saved = None
        if os.path.exists(manifest):
            with open(manifest, "rb") as f:
                saved = f.read()
        try:
            cls.cpack = subprocess.run(
                ["cpack", "-G", "DEB", "-B", out, "--config",
                 os.path.join(BUILD_DIR, "CPackConfig.cmake")],
                capture_output=True, text=True, timeout=600)
        finally:
            if saved is not None:
                with open(manifest, "wb") as f:
                    f.write(saved)
            elif os.path.exists(manifest):
                os.remove(manifest)
        debs = glob.glob(os.path.join(out, "plovik_*.deb"))
        cls.deb = debs[0] if len(debs) == 1 else None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def setUp(self):
        self.assertEqual(self.cpack.returncode, 0, self.cpack.stdout + self.cpack.stderr)
        self.assertIsNotNone(self.deb, "cpack did not leave exactly one plovik_*.deb")

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", self.deb, name], capture_output=True,
                              text=True, check=True).stdout.strip()

    def unpacked(self):
        """The root the package's files are unpacked into, unpacked once."""
        root = os.path.join(self.scratch, "root")
        if not os.path.isdir(root):
            subprocess.run(["dpkg", "-x", self.deb, root], check=True)
        return root

    def lintian_findings(self):
        """lintian's findings on the package, run once for the tests that read them."""
        cls = type(self)
        if not hasattr(cls, "findings"):
            cls.findings = lintian(self.deb)
        return cls.findings

    def test_lintian_finds_no_error_and_no_unexpected_warning(self):
        status, report, errors, warnings = self.lintian_findings()
        self.assertEqual(errors, [])
        self.assertEqual(status, 0, report)
        # A first upload to Debian's archive closes its "intent to package" bug; a package
        # built outside the archive has none to close.
        accepted = {"initial-upload-closes-no-bugs"}
        self.assertEqual(warnings - accepted, set(), report)

    def test_lintian_finds_the_program_hardened(self):
        if os.environ.get("PLOVIK_HARDENED") != "ON":
            self.skipTest("the build brings flags of its own: no hardening is promised")
        _, report, _, _ = self.lintian_findings()
        # Builds that are not optimised, and sanitizer builds, call libc unfortified.
        accepted = [] if os.environ.get("PLOVIK_FORTIFIED") == "1" else [
            "hardening-no-fortify-functions"]
        self.assertEqual([t for t in hardening_tags(report) if t not in accepted], [], report)

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "plovik")
        self.assertEqual(self.field("Section"), "utils")
        self.assertEqual(self.field("Recommends"), "libasound2")
        field = self.field("Depends")
        depends = [d.strip().split()[0] for d in field.split(",")]
        # Computed from the libraries the program links: the C library and GTK 3 at least,
        # and never the sound library, which the program loads only when it is there. GTK 3
        # is named as this release's package of its library: libgtk-3-0 on Debian 12,
        # libgtk-3-0t64 on Debian 13 and later.
        self.assertIn("libc6", depends)
        check_gtk_depends(self, os.path.join(self.unpacked(), "usr", "bin", "plovik"), field)
        self.assertNotIn("libasound2", depends)
        self.assertNotIn("libasound2t64", depends)
        description = self.field("Description").splitlines()
        self.assertGreater(len(description), 1, "a synopsis and a long description")

    def test_files_at_their_standard_paths_under_usr(self):
        listing = subprocess.run(["dpkg-deb", "--contents", self.deb], capture_output=True,
                                 text=True, check=True).stdout
        files = set()
        for line in listing.splitlines():
            perms, owner, *_, path = line.split(None, 5)
            if perms.startswith("d"):
                continue
            self.assertEqual(owner, "root/root", path)
            files.add(path.removeprefix("./usr/"))
        self.assertEqual(files, EXPECTED_FILES)

    def test_unpacked_program_shows_its_window_with_every_icon_size(self):
        root = self.unpacked()
        binary = os.path.join(root, "usr", "bin", "plovik")
        with XSession() as session, Program(session, path=binary) as program:
            window = program.wait_window()
            # A desktop ties the window to its menu entry, and so to the entry's icon and
            # name, by WM_CLASS: its class is what StartupWMClass names.
            instance, klass = window.prop("WM_CLASS").split(b"\0")[:2]
            self.assertEqual(instance, b"plovik")
            entry = os.path.join(root, "usr", "share", "applications", f"{APP_ID}.desktop")
            with open(entry, encoding="utf-8") as f:
                keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
            self.assertEqual(klass.decode(), keys["StartupWMClass"])

            # The icons follow right after the window appears.
            deadline = time.monotonic() + 10
            images = {}
            while len(images) < len(ICON_SIZES) and time.monotonic() < deadline:
                value = window.prop("_NET_WM_ICON", window._atom("CARDINAL"))
                images = parse_net_wm_icon(list(value)) if value is not None else {}
                time.sleep(0.02)
            self.assertEqual(sorted(images), [(n, n) for n in ICON_SIZES])
            for (n, _), pixels in images.items():
                with self.subTest(size=n):
                    opaque = [p & 0xFFFFFF for p in pixels if p >> 24 == 0xFF]
                    self.assertGreater(len(opaque), n * n // 2, "mostly opaque")
                    # The emblem's white ground and blue frame are there at every size.
                    self.assertIn(0xFFFFFF, opaque)
                    self.assertIn(0x0000FF, opaque)

            # A desktop's close request ends the program normally.
            session.run(["wmctrl", "-i", "-c", hex(window.wid)], check=True)
            self.assertEqual(program.wait_exit(timeout=15), 0, program.stderr())


if __name__ == "__main__":
    unittest.main()
