"""The README's commands, run the way a user runs them: every ```sh block of README.md,
taken from the file itself, in a fresh clone of this tree, line by line as written. Needs
root (the commands install into /usr/local and /usr); run by scripts/test, not by CTest.

Each install route is followed by its own uninstall line from the Uninstall block, so what
one route leaves behind cannot hide what another fails to do:
  1. "From source": the program built in Release (the whole tree, tests included) and
     installed into /usr/local; then the source uninstall;
  2. each variant of the install line: another prefix, followed by the source uninstall,
     and a DESTDIR, followed by the removal of the staged files;
  3. "From the Debian package": cpack and apt; lintian finds no error in the package;
     every other ```sh block of the README runs while the package is installed; then the
     package uninstall.
HOME is a scratch directory throughout, so "~" and "$HOME" paths stay in the sandbox.
"""

import glob
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from support import APP_ID, EXPECTED_FILES, SOURCE_DIR, hardening_tags, lintian

README = os.path.join(SOURCE_DIR, "README.md")
PREFIX = "/usr/local"
# A user answers apt's question before it removes a package.
ANSWERS = "y\n" * 4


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


def manifest_paths(clone):
    with open(os.path.join(clone, "build", "install_manifest.txt")) as f:
        return [line for line in f.read().splitlines() if line]


def package_installed():
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "plovik"],
                            capture_output=True, text=True).stdout
    return status == "install ok installed"


class ReadmeCommands(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("the README's commands install into /usr/local and /usr: needs root")
        with open(README, encoding="utf-8") as f:
            self.blocks = sh_blocks(f.read())
        self.ran = set()
        self.scratch = tempfile.mkdtemp(prefix="plovik-readme-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.home = os.path.join(self.scratch, "home")
        os.mkdir(self.home)
        self.clone = os.path.join(self.scratch, "plovik")
        head = subprocess.run(["git", "-C", SOURCE_DIR, "rev-parse", "HEAD"], check=True,
                              capture_output=True, text=True).stdout.strip()
        subprocess.run(["git", "clone", "-q", "--no-hardlinks", SOURCE_DIR, self.clone],
                       check=True)
        subprocess.run(["git", "-C", self.clone, "checkout", "-q", "--detach", head], check=True)
        self.env = dict(os.environ, HOME=self.home)
        for variable in ("DESTDIR", "PLOVIK_WERROR"):
            self.env.pop(variable, None)
        self.addCleanup(self.leave_the_machine_as_it_was)
        self.installed_by_source = set()

    def leave_the_machine_as_it_was(self):
        """After a failure part-way, what the README's commands installed is removed."""
        if package_installed():
            subprocess.run(["dpkg", "--remove", "plovik"], capture_output=True)
        for path in self.installed_by_source:
            if os.path.lexists(path):
                os.remove(path)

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

    def run_line(self, line):
        print(f"\n$ {line}", flush=True)
        start = time.monotonic()
        # The output is shown as it comes and kept, so that what the user would read can be
        # checked too: CMake and CPack must have nothing to warn a user about.
        with subprocess.Popen(["bash", "-e", "-o", "pipefail", "-c", line], cwd=self.clone,
                              env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, errors="replace") as proc:
            try:
                proc.stdin.write(ANSWERS)
                proc.stdin.close()
            except BrokenPipeError:  # the command was over before it read any answer
                pass
            output = []
            for text in proc.stdout:
                print(text, end="", flush=True)
                output.append(text)
        print(f"  ({time.monotonic() - start:.0f} s)", flush=True)
        self.assertEqual(proc.returncode, 0, line)
        warnings = [text.rstrip() for text in output if text.startswith("CMake Warning")]
        self.assertEqual(warnings, [], line)

    def check_source_install(self, line, inside, stage=""):
        """The files the install `line` placed, as its manifest lists them (for a staged
        install, under `stage`): every expected file, all under one root within `inside`."""
        paths = manifest_paths(self.clone)
        placed = [stage + p for p in paths]
        self.installed_by_source.update(placed)
        roots = {p[:-len(rel)] for p in paths for rel in EXPECTED_FILES if p.endswith("/" + rel)}
        self.assertEqual(len(roots), 1, f"{line}: one install root, got {sorted(roots)}")
        root = roots.pop()
        self.assertTrue(root.startswith(inside), f"{line}: installed under {root}")
        self.assertEqual({p[len(root):] for p in paths}, EXPECTED_FILES, line)
        for path in placed:
            self.assertTrue(os.path.isfile(path), path)
        self.assertTrue(os.access(os.path.join(stage + root, "bin", "plovik"), os.X_OK))
        return placed

    def destdir_of(self, line):
        """The DESTDIR a command line sets, as the shell expands it in the clone, or None."""
        if not line.startswith("DESTDIR="):
            return None
        assignment = line.split()[0]
        return subprocess.run(["bash", "-c", f'{assignment}; printf %s "$DESTDIR"'],
                              cwd=self.clone, env=self.env, capture_output=True, text=True,
                              check=True).stdout

    def uninstall_source(self, paths):
        self.run_line(self.uninstall_line("install_manifest"))
        self.assertEqual([p for p in paths if os.path.lexists(p)], [], "left after uninstall")

    def test_every_command_the_readme_shows(self):
        # 1. From source, into /usr/local; 2. the variants of its install line, shown in
        # the blocks after it, each undone by the same uninstall line.
        install, *variants = self.blocks_under("From source")
        for line in install:
            self.run_line(line)
        self.uninstall_source(self.check_source_install("sudo cmake --install", PREFIX + "/"))
        for line in (line for block in variants for line in block):
            self.run_line(line)
            stage = self.destdir_of(line)
            if stage is None:
                self.uninstall_source(self.check_source_install(line, self.home + "/"))
                continue
            # A staged install records its paths without the stage folder.
            self.assertTrue(stage.startswith(self.clone + "/"), f"{line}: stages into {stage}")
            staged = self.check_source_install(line, PREFIX + "/", stage)
            self.run_line(self.uninstall_line("staged"))
            self.assertEqual([p for p in staged if os.path.lexists(p)], [], "left in the stage")

        # 3. The Debian package.
        for line in self.block("From the Debian package"):
            self.run_line(line)
        debs = glob.glob(os.path.join(self.clone, "build", "plovik_*.deb"))
        self.assertEqual(len(debs), 1, debs)
        status, report, errors, _ = lintian(debs[0])
        self.assertEqual(errors, [], report)
        self.assertEqual(status, 0, report)
        self.assertEqual(hardening_tags(report), [], report)
        self.assertTrue(package_installed())
        for rel in EXPECTED_FILES:
            self.assertTrue(os.path.isfile(os.path.join("/usr", rel)), rel)

        # Whatever else the README tells a user to run, with the package installed.
        for i, (heading, lines) in enumerate(self.blocks):
            if i in self.ran or heading == "Uninstall":
                continue
            self.ran.add(i)
            for line in lines:
                self.run_line(line)

        # Start at login: the autostart entry is the installed desktop entry, and its own
        # uninstall line removes it.
        autostart = os.path.join(self.home, ".config", "autostart", APP_ID + ".desktop")
        self.assertTrue(os.path.isfile(autostart), autostart)
        self.run_line(self.uninstall_line("autostart"))
        self.assertFalse(os.path.lexists(autostart), autostart)

        self.run_line(self.uninstall_line("apt remove"))
        self.assertFalse(package_installed())
        self.assertEqual([rel for rel in EXPECTED_FILES
                          if os.path.lexists(os.path.join("/usr", rel))], [])
        self.assertEqual(self.ran, set(range(len(self.blocks))), "every ```sh block ran")


if __name__ == "__main__":
    unittest.main(verbosity=2)
