"""Starts the real program and watches it."""

import os
import re
import signal
import subprocess
import time

from .window import Window, find_client_window

BUILD_DIR = os.environ.get("PLOVIK_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..",
                                                            "..", "..", "build"))


SOURCE_DIR = os.path.join(os.path.dirname(__file__), "..", "..", "..")


def program_path():
    return os.path.abspath(os.path.join(BUILD_DIR, "plovik"))


def project_version():
    """The version CMakeLists.txt gives the project, which --version prints."""
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as f:
        return re.search(r"project\(plovik VERSION ([0-9.]+)", f.read()).group(1)


class Program:
    """The program on an X session. `wrapper` is a command prefix (for example the
    private-namespace launcher of fakedev.py); `path` is the binary to run, the build's own
    by default, with `args` after it; `comm` is its process name, looked for behind the
    wrapper (the file name of `path` by default). Output goes to files so the program never
    blocks on a full pipe."""

    def __init__(self, session, wrapper=None, env=None, stdout=None, path=None, args=(),
                 comm=None):
        self.session = session
        self.wrapper = wrapper or []
        self.path = path or program_path()
        self.args = list(args)
        # The kernel keeps the first 15 bytes of a process name.
        self.comm = (comm or os.path.basename(self.path))[:15]
        self.env = session.client_env(env)
        self._stdout_target = stdout
        self.proc = None
        self.window = None

    def start(self):
        # A new window is centred, often right under where an earlier test left the pointer;
        # resting there would open a tooltip over the window and into its pixels. (A session
        # without an X display moves its own pointer.)
        if self.session.display is not None:
            self.session.run(["xdotool", "mousemove", "0", "0"], check=True)
        self._out = open(os.devnull, "wb") if self._stdout_target is None else None
        stdout = self._stdout_target if self._stdout_target is not None else self._out
        self._err_path = os.path.join(self.env["HOME"], f"stderr-{time.monotonic_ns()}")
        self._err = open(self._err_path, "wb")
        self.proc = subprocess.Popen(self.wrapper + [self.path] + self.args, env=self.env,
                                     stdout=stdout, stderr=self._err, stdin=subprocess.DEVNULL)
        return self

    def wait_window(self, timeout=15.0):
        wid = find_client_window(self.session, self.window_pid(), timeout)
        self.window = Window(self.session, wid)
        return self.window

    def window_pid(self):
        """The pid of the program itself (behind a launcher, its single descendant)."""
        if not self.wrapper:
            return self.proc.pid
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            pid = descendant_named(self.proc.pid, self.comm)
            if pid:
                return pid
            time.sleep(0.02)
        raise AssertionError("the program did not start behind its launcher")

    def wait_exit(self, timeout=15.0):
        return self.proc.wait(timeout=timeout)

    def stderr(self):
        if self._err is not None:
            self._err.flush()
        with open(self._err_path, "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        if self.window is not None:
            self.window.close_connection()
            self.window = None
        if self.proc is not None and self.proc.poll() is None:
            # The launcher's children outlive it (unshare forks, and a pdeath signal does
            # not survive setpriv's change of user), so they are stopped by name as well.
            behind = descendants(self.proc.pid)
            self.proc.kill()
            self.proc.wait()
            for pid in behind:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            # Until they are gone their X connections stay open, and with them the claim
            # on the display that would turn the next start of the program away.
            for pid in behind:
                wait_gone(pid)
        for f in (getattr(self, "_out", None), getattr(self, "_err", None)):
            if f:
                f.close()
        self._out = self._err = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False


def wait_gone(pid, timeout=10.0):
    """Waits until process `pid` has ended: gone, or a zombie, whose descriptors are closed."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/stat") as f:
                # The state follows the name, which is in parentheses and may hold blanks.
                if f.read().rpartition(")")[2].split()[0] == "Z":
                    return
        except (FileNotFoundError, ProcessLookupError):
            return
        time.sleep(0.01)
    raise AssertionError(f"process {pid} did not end")


def children_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


def descendants(pid):
    """Every process below `pid`, nearest first."""
    found = []
    for child in children_of(pid):
        found.append(child)
        found.extend(descendants(child))
    return found


def descendant_named(pid, name):
    """The first process below `pid` whose name is `name`, or None."""
    for child in children_of(pid):
        try:
            with open(f"/proc/{child}/comm") as f:
                comm = f.read().strip()
        except OSError:
            continue
        if comm == name:
            return child
        found = descendant_named(child, name)
        if found:
            return found
    return None


