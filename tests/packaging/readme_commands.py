"""The README's commands, run the way a user runs them on a fresh Debian machine: each in a
clean Debian root (fresh_root.py: minbase, sudo, one user, the clone in its home) into
which only the README's own commands install anything, taken from the file itself and run
line by line as written, as that user. Needs root (chroot, private mount namespaces); run by
scripts/test, not by CTest. The checks run here, outside the root.

  1. The quick start's first command, in a root of its own: it must install what the build
     needs, build the program alone (no tests) and start it, which then fails for want of a
     display, as GTK says, and for no other reason.
  2. The Install section, in another root, each install route followed by its own uninstall
     line from the Uninstall block, so what one route leaves behind cannot hide what another
     fails to do:
     a. "From source": the program built in Release and installed into /usr/local; then the
        source uninstall;
     b. each variant of the install line: another prefix, followed by the source uninstall,
        and a DESTDIR, followed by the removal of the staged files;
     c. "From the Debian package": cpack and apt; lintian finds no error in the package, and
        its Depends names the package of GTK 3's library on that release;
        every other ```sh block of the README runs while the package is installed; then the
        package uninstall.
No test tool is installed in either root at the end.

  --suite NAME runs them in a root of another Debian release (trixie, testing) instead of
this machine's. --with-tests adds a third root, where the test tools are installed as the
quick start's second command installs them (scripts/install-deps --test), the tests are built
with warnings as errors and the unit tests run: every test but those of the e2e and packaging
labels and the ones that need a display, a namespace or root, which a user's root cannot give;
then the formatting check, with that release's clang-format, and the fuzz target, built with
clang, runs as scripts/test runs it.
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import time
import unittest

from fresh_root import CLONE, HOME, FreshRoot, host_suite
from support import (APP_ID, EXPECTED_FILES, SOURCE_DIR, check_gtk_depends, hardening_tags,
                     lintian)

README = os.path.join(SOURCE_DIR, "README.md")
PREFIX = "/usr/local"
# A user answers apt's question before it removes a package.
ANSWERS = "y\n" * 4
# GTK's words when it finds no X display to open.
NO_DISPLAY = "cannot open display"
# Packages that only the tests use; a user's build must install none of them.
TEST_ONLY_PACKAGES = ("googletest", "libgtest-dev", "libgmock-dev", "libbenchmark-dev",
                      "clang", "xvfb", "lintian")
# What the command line chose: the Debian release of the roots, and the unit-test root.
OPTIONS = argparse.Namespace(suite=None, with_tests=False)
# The unit tests a user's root cannot run, by CTest label and by name. The e2e and packaging
# tests need an X display, namespaces (none inside a chroot) or root; of the others, those that
# need a namespace or root skip themselves, but the poller's table hands nodes to other users.
UNIT_TEST_LABELS_LEFT_OUT = "e2e|packaging"
UNIT_TESTS_LEFT_OUT = r"^TDirectoryPoller\.ReportsWhatChangedSinceThePreviousPass$"


def sh_blocks(text):
    """[(heading, [command lines])] for each ```sh block, with the nearest heading above it.
    Comment-only and blank lines are dropped; trailing comments stay (the shell drops them)."""
    blocks = []
    heading = ""
    lines = iter(text.splitlines())
    for line in lines:
        if line.startswith("#"):
            heading = line.lstrip("#").strip()
        elif line.strip() == "```sh":
            body = []
            for inner in lines:
                if inner.strip() == "```":
                    break
                if inner.strip() and not inner.lstrip().startswith("#"):
                    body.append(inner)
            blocks.append((heading, body))
    return blocks


def quick_start_commands(text):
    """The indented command lines of the section whose heading starts with "Quick start"."""
    section = re.search(r"^## Quick start.*?\n(.*?)(?=^## )", text, re.S | re.M)
    if section is None:
        return []
    return [line.strip() for line in section.group(1).splitlines()
            if line.startswith("    ") and line.strip()]


class ReadmeCommands(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("a clean Debian root needs root: chroot and mount namespaces")
        with open(README, encoding="utf-8") as f:
            self.text = f.read()
        self.blocks = sh_blocks(self.text)
        self.ran = set()

    def fresh_root(self):
        root = FreshRoot(SOURCE_DIR, OPTIONS.suite)
        self.addCleanup(root.close)
        return root

    def blocks_under(self, heading):
        """The command lines of each ```sh block under `heading`, marked as run."""
        found = [i for i, (h, _) in enumerate(self.blocks) if h == heading]
        self.assertTrue(found, f'a ```sh block under "{heading}" in README.md')
        self.ran.update(found)
        return [self.blocks[i][1] for i in found]

    def block(self, heading):
        blocks = self.blocks_under(heading)
        self.assertEqual(len(blocks), 1, f'one ```sh block under "{heading}" in README.md')
        return blocks[0]

    def uninstall_line(self, marker):
        lines = [line for line in self.block("Uninstall") if marker in line]
        self.assertEqual(len(lines), 1, f"one uninstall line with {marker!r}")
        return lines[0]

    def run_line(self, root, line, succeed=True):
        """Runs `line` in `root` as the user would and returns (exit status, output). It
        must exit with status 0 (or, with succeed=False, not 0), and CMake and CPack must
        have nothing to warn a user about."""
        print(f"\n$ {line}", flush=True)
        start = time.monotonic()
        status, output = root.run(line, ANSWERS)
        print(f"  ({time.monotonic() - start:.0f} s, status {status})", flush=True)
        if succeed:
            self.assertEqual(status, 0, line)
        else:
            self.assertNotEqual(status, 0, line)
        warnings = [text for text in output.splitlines() if text.startswith("CMake Warning")]
        self.assertEqual(warnings, [], line)
        return status, output

    def assert_no_test_tools(self, root):
        self.assertEqual([p for p in TEST_ONLY_PACKAGES if root.package_installed(p)], [],
                         "test-only packages installed by a user's commands")

    def test_quick_start_builds_and_starts_the_window(self):
        commands = quick_start_commands(self.text)
        self.assertEqual(len(commands), 2, f"the quick start shows two commands: {commands}")
        start_window = commands[0]
        root = self.fresh_root()
        status, output = self.run_line(root, start_window, succeed=False)
        # The program got as far as GTK's display: built, linked, loaded and started. GTK
        # exits with 1 then (a missing library gives 127).
        tail = "\n".join(output.splitlines()[-12:])
        self.assertTrue(re.search(r"Gtk-WARNING.*" + NO_DISPLAY, output),
                        f"{start_window} never reached GTK; it ended with:\n{tail}")
        self.assertEqual(status, 1, f"{start_window}; it ended with:\n{tail}")
        self.assertNotIn("error while loading shared libraries", output)
        self.assertTrue(os.access(root.host_path(CLONE + "/build/plovik"), os.X_OK))
        # It built what it runs and nothing of the test tree.
        self.assertFalse(os.path.lexists(root.host_path(CLONE + "/build/tests")),
                         "the quick start configured the tests")
        self.assert_no_test_tools(root)

        # Asking for the tests on this machine, which has no test tools, fails at once and
        # names what to install.
        status, output = self.run_line(root, "cmake -S . -B build-tests -DPLOVIK_TESTS=ON",
                                       succeed=False)
        self.assertIn("CMake Error", output)
        self.assertIn("scripts/install-deps --test", output)

    def check_source_install(self, root, line, inside, stage=""):
        """The files the install `line` placed, as its manifest lists them (for a staged
        install, under `stage`): every expected file, all under one root within `inside`.
        Returns their paths on this machine."""
        with open(root.host_path(CLONE + "/build/install_manifest.txt")) as f:
            paths = [p for p in f.read().splitlines() if p]
        placed = [root.host_path(stage + p) for p in paths]
        roots = {p[:-len(rel)] for p in paths for rel in EXPECTED_FILES if p.endswith("/" + rel)}
        self.assertEqual(len(roots), 1, f"{line}: one install root, got {sorted(roots)}")
        prefix = roots.pop()
        self.assertTrue(prefix.startswith(inside), f"{line}: installed under {prefix}")
        self.assertEqual({p[len(prefix):] for p in paths}, EXPECTED_FILES, line)
        for path in placed:
            self.assertTrue(os.path.isfile(path), path)
        self.assertTrue(os.access(root.host_path(stage + prefix + "bin/plovik"), os.X_OK))
        return placed

    def destdir_of(self, root, line):
        """The DESTDIR a command line sets, as the user's shell expands it in the clone, or
        None."""
        if not line.startswith("DESTDIR="):
            return None
        assignment = line.split()[0]
        status, output = root.run(f'{assignment}; printf %s "$DESTDIR"', echo=False)
        self.assertEqual(status, 0, assignment)
        return output

    def uninstall_source(self, root, placed):
        self.run_line(root, self.uninstall_line("install_manifest"))
        self.assertEqual([p for p in placed if os.path.lexists(p)], [], "left after uninstall")

    def test_install_section(self):
        root = self.fresh_root()
        # a. From source, into /usr/local; b. the variants of its install line, shown in
        # the blocks after it, each undone by the same uninstall line.
        install, *variants = self.blocks_under("From source")
        for line in install:
            self.run_line(root, line)
        self.uninstall_source(root, self.check_source_install(root, "sudo cmake --install",
                                                              PREFIX + "/"))
        for line in (line for block in variants for line in block):
            self.run_line(root, line)
            stage = self.destdir_of(root, line)
            if stage is None:
                self.uninstall_source(root, self.check_source_install(root, line, HOME + "/"))
                continue
            # A staged install records its paths without the stage folder.
            self.assertTrue(stage.startswith(CLONE + "/"), f"{line}: stages into {stage}")
            staged = self.check_source_install(root, line, PREFIX + "/", stage)
            self.run_line(root, self.uninstall_line("staged"))
            self.assertEqual([p for p in staged if os.path.lexists(p)], [], "left in the stage")

        # c. The Debian package.
        for line in self.block("From the Debian package"):
            self.run_line(root, line)
        debs = glob.glob(root.host_path(CLONE + "/build/plovik_*.deb"))
        self.assertEqual(len(debs), 1, debs)
        status, report, errors, _ = lintian(debs[0])
        self.assertEqual(errors, [], report)
        self.assertEqual(status, 0, report)
        self.assertEqual(hardening_tags(report), [], report)
        self.assertTrue(root.package_installed("plovik"))
        # dpkg-shlibdeps names GTK 3 by this release's package of its library.
        depends = subprocess.run(["dpkg-deb", "--field", debs[0], "Depends"],
                                 capture_output=True, text=True, check=True).stdout.strip()
        print(f"\nDepends: {depends}", flush=True)
        check_gtk_depends(self, root.host_path("/usr/bin/plovik"), depends,
                          root.host_path("/var/lib/dpkg"))
        for rel in EXPECTED_FILES:
            self.assertTrue(os.path.isfile(root.host_path("/usr/" + rel)), rel)

        # Whatever else the README tells a user to run, with the package installed.
        for i, (heading, lines) in enumerate(self.blocks):
            if i in self.ran or heading == "Uninstall":
                continue
            self.ran.add(i)
            for line in lines:
                self.run_line(root, line)

        # Start at login: the autostart entry is the installed desktop entry, and its own
        # uninstall line removes it.
        autostart = root.host_path(f"{HOME}/.config/autostart/{APP_ID}.desktop")
        self.assertTrue(os.path.isfile(autostart), autostart)
        self.run_line(root, self.uninstall_line("autostart"))
        self.assertFalse(os.path.lexists(autostart), autostart)

        self.run_line(root, self.uninstall_line("apt remove"))
        self.assertFalse(root.package_installed("plovik"))
        self.assertEqual([rel for rel in EXPECTED_FILES
                          if os.path.lexists(root.host_path("/usr/" + rel))], [])
        self.assertEqual(self.ran, set(range(len(self.blocks))), "every ```sh block ran")
        self.assert_no_test_tools(root)

    def test_unit_tests_build_and_pass(self):
        if not OPTIONS.with_tests:
            self.skipTest("asked for with --with-tests")
        root = self.fresh_root()
        self.run_line(root, "scripts/install-deps --test")
        # Warnings are errors here, as in every test build; the compiler is this release's.
        self.run_line(root, "PLOVIK_WERROR=ON scripts/build build -DPLOVIK_TESTS=ON")
        exclude = f"-E '{UNIT_TESTS_LEFT_OUT}'" if UNIT_TESTS_LEFT_OUT else ""
        _, output = self.run_line(root, "cd build && ctest --output-on-failure -j \"$(nproc)\" "
                                  f"-LE '{UNIT_TEST_LABELS_LEFT_OUT}' {exclude}")
        self.assertRegex(output, r"100% tests passed, 0 tests failed out of [1-9]")
        # The formatting holds under this release's clang-format too.
        _, output = self.run_line(root, "scripts/check-format")
        self.assertRegex(output, r"formatting: [1-9][0-9]* files clean")
        # The fuzz target, built by the clang that `clang` runs, links that clang's own
        # libFuzzer and sanitizer runtime, and runs.
        self.run_line(root, "CC=clang CXX=clang++ cmake -S . -B build-fuzz -DPLOVIK_FUZZ=ON "
                      "-DPLOVIK_TESTS=ON -DPLOVIK_WERROR=ON >/dev/null && "
                      "cmake --build build-fuzz -j \"$(nproc)\" --target record_walk_fuzz")
        _, output = self.run_line(root, "cd build-fuzz && ctest --output-on-failure -L fuzz")
        self.assertIn("100% tests passed, 0 tests failed out of 1", output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--suite", help="Debian release of the roots, by code name or suite "
                        f"(default: this machine's, {host_suite()})")
    parser.add_argument("--with-tests", action="store_true",
                        help="also build the tests in a root and run the unit tests")
    args, rest = parser.parse_known_args()
    OPTIONS.suite, OPTIONS.with_tests = args.suite, args.with_tests
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
