"""`plovik --explain` as the tests run it: behind a namespace launcher, without a display,
and the lines the text report gives for one port."""

import os
import subprocess

from .program import program_path


def no_display_env(drop=()):
    """This environment without a display (nor the variables in `drop`), in a UTF-8 locale."""
    gone = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", *drop}
    env = {k: v for k, v in os.environ.items() if k not in gone}
    env["LC_ALL"] = "C.UTF-8"
    return env


def run_explain(launcher, *args, env=None, timeout=60):
    """`plovik --explain ARGS` behind `launcher` (a command prefix), without a display; the
    finished process, its output as text."""
    return subprocess.run(launcher + [program_path(), "--explain", *args],
                          env=no_display_env() if env is None else env,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=timeout)


def port_lines(text, node):
    """The tooltip lines that the text report gives below the heading `node`."""
    lines = text.splitlines()
    start = lines.index(node) + 1
    end = start
    while end < len(lines) and lines[end].startswith("  "):
        end += 1
    return [line[2:] for line in lines[start:end]]
