"""A headless sway session, with Xwayland or without, for the length of a test module.

sway refuses to run as root, so it runs as an unprivileged user with a runtime folder of
its own. Its seat has no input devices; `Pointer` adds one through the wlr virtual-pointer
protocol, so clicks and motion reach the programs through the compositor as a mouse's
would. X clients (the program, xprop) reach the session's Xwayland like any X display;
without Xwayland the program runs as a Wayland client of its own.
"""

import glob
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

from Xlib import display as xdisplay

from .fakedev import namespaces_available
from .program import wait_gone
from .wayland_pointer import Pointer, pointer_client_built
from .xsession import x_client_env

# The user the compositor runs as: nobody, whom every Debian system has.
SESSION_UID = 65534
# How long starting the compositor, Xwayland or a client may take on a loaded machine.
START_TIMEOUT = 30.0
PROGRAMS = ("sway", "swaymsg", "Xwayland", "wl-paste", "wl-copy", "setpriv", "xhost")


def sway_available():
    """(True, "") when a sway session can be run here, else (False, why)."""
    if os.geteuid() != 0:
        return False, "needs root to run the compositor as a user of its own"
    missing = [p for p in PROGRAMS if shutil.which(p) is None]
    if missing:
        return False, "not installed: " + ", ".join(missing)
    if not pointer_client_built():
        return False, "the virtual pointer client was not built (no wayland-scanner)"
    return True, ""


def wait_until(probe, what, timeout=15.0):
    """The first true value `probe` returns; fails with `what` and the last value when the
    guard runs out (a guard only: the wait ends as soon as what it waits for has happened)."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}; last seen: {value!r}")
        time.sleep(0.02)


class SwayModule:
    """One sway session for a whole test module: its `set_up` and `tear_down` serve as the
    module's setUpModule and tearDownModule, and `session` is the running session. The
    module is skipped where no private mount namespace or no sway session can be had, or
    where one of `tools` is not installed."""

    def __init__(self, xwayland=True, tools=()):
        self.xwayland = xwayland
        self.tools = tools
        self.session = None

    def set_up(self):
        import unittest
        for ok, why in (namespaces_available(), sway_available()):
            if not ok:
                raise unittest.SkipTest(why)
        missing = [t for t in self.tools if shutil.which(t) is None]
        if missing:
            raise unittest.SkipTest("not installed: " + ", ".join(missing))
        self.session = SwaySession(xwayland=self.xwayland).__enter__()

    def tear_down(self):
        if self.session is not None:
            self.session.__exit__(None, None, None)
            self.session = None


def _wait_for(predicate, what, timeout=START_TIMEOUT, proc=None):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        if proc is not None and proc.poll() is not None:
            raise RuntimeError(f"sway ended (status {proc.returncode}) before {what}")
        time.sleep(0.05)
    raise RuntimeError(f"timed out waiting for {what}")


class SwaySession:
    """Starts sway headless on an output of `width` x `height` with Xwayland started at once,
    waits until its IPC, its Wayland socket and its X display answer, and adds a pointer.
    Offers what the X session offers the program (display, client_env, run) and the
    session's own tools (swaymsg, wayland clients, the pointer). With `xwayland` false sway
    runs no X server at all (`display` stays None) and client_env is a Wayland client's.
    Use as a context manager."""

    def __init__(self, width=1024, height=768, config_lines=(), xwayland=True):
        self.width = width
        self.height = height
        self.config_lines = list(config_lines)
        self.xwayland = xwayland
        self.display = None
        self.env = None
        self.pointer = None
        self._sway = None
        self._root = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        self._root = tempfile.mkdtemp(prefix="plovik-sway-")
        os.chmod(self._root, 0o755)
        self.user_home = os.path.join(self._root, "user")
        self.runtime_dir = os.path.join(self.user_home, "run")
        self._home = os.path.join(self._root, "x")  # the X clients' home, as on Xvfb
        for d in (self.user_home, self.runtime_dir, self._home):
            os.mkdir(d)
        for d in (self.user_home, self.runtime_dir):
            os.chown(d, SESSION_UID, SESSION_UID)
        os.chmod(self.runtime_dir, 0o700)
        # The session writes its display names down once it runs commands, which is after
        # it has bound the Xwayland sockets.
        names = os.path.join(self.runtime_dir, "names")
        config = os.path.join(self.user_home, "config")
        wanted = ("WAYLAND_DISPLAY", "DISPLAY") if self.xwayland else ("WAYLAND_DISPLAY",)
        with open(config, "w") as f:
            f.write(("xwayland force\n" if self.xwayland else "xwayland disable\n") +
                    f"output HEADLESS-1 resolution {self.width}x{self.height} position 0 0\n"
                    f"exec printenv {' '.join(wanted)} > {names}.part"
                    f" && mv {names}.part {names}\n")
            for line in self.config_lines:
                f.write(line + "\n")
        os.chmod(config, 0o644)
        self._log = open(os.path.join(self._root, "sway.log"), "wb")
        env = self.user_env({"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                             "WLR_RENDERER": "pixman"})
        self._sway = subprocess.Popen(self.as_user(["sway", "-c", config]), env=env,
                                      stdout=self._log, stderr=subprocess.STDOUT,
                                      stdin=subprocess.DEVNULL)

        def read_names():
            try:
                with open(names) as f:
                    lines = f.read().split()
            except FileNotFoundError:
                return None
            return lines if len(lines) == len(wanted) else None

        names_read = _wait_for(read_names, "the session's names", proc=self._sway)
        self.wayland_display = names_read[0]
        self.display = names_read[1] if self.xwayland else None
        self.swaysock = _wait_for(
            lambda: (glob.glob(os.path.join(self.runtime_dir, "sway-ipc.*.sock")) or [None])[0],
            "sway's IPC socket", proc=self._sway)
        _wait_for(lambda: self.swaymsg("-t", "get_version", check=False) is not None,
                  "sway's IPC", proc=self._sway)
        # Xwayland lets in only its own user: the program and the X tools run as root.
        if self.xwayland:
            _wait_for(self._let_root_in, "Xwayland", proc=self._sway)
        self.env = self.client_env()
        self.pointer = Pointer(self)

    def _let_root_in(self):
        result = subprocess.run(self.as_user(["xhost", "+si:localuser:root"]),
                                env=self.user_env({"DISPLAY": self.display}),
                                capture_output=True, timeout=10)
        if result.returncode != 0:
            return False
        xdisplay.Display(self.display).close()
        return True

    def as_user(self, command):
        return ["setpriv", f"--reuid={SESSION_UID}", f"--regid={SESSION_UID}",
                "--clear-groups", *command]

    def user_env(self, extra=None):
        """The environment of the session's own user and its Wayland clients."""
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.user_home,
               "XDG_RUNTIME_DIR": self.runtime_dir, "LANG": "C.UTF-8"}
        if getattr(self, "wayland_display", None):
            env["WAYLAND_DISPLAY"] = self.wayland_display
        if extra:
            env.update(extra)
        return env

    def client_env(self, extra=None):
        """The environment of an X client of the session's Xwayland, as on an X session; in
        a session without Xwayland, of a Wayland client run as root: no DISPLAY, the
        session's WAYLAND_DISPLAY and runtime folder (root may use another user's)."""
        if self.xwayland:
            return x_client_env(self.display, self._home, extra)
        env = x_client_env(None, self._home)
        del env["DISPLAY"]
        env.update({"WAYLAND_DISPLAY": self.wayland_display, "XDG_RUNTIME_DIR": self.runtime_dir})
        if extra:
            env.update(extra)
        return env

    def run(self, args, **kwargs):
        """Runs an X client on the session's Xwayland."""
        return subprocess.run(args, env=self.env, capture_output=True, text=True,
                              timeout=kwargs.pop("timeout", 20), **kwargs)

    def wayland_client(self, args, timeout=10, **kwargs):
        """Runs a Wayland client of the session as its user; the completed process, its
        output as bytes."""
        return subprocess.run(self.as_user(args), env=self.user_env(), capture_output=True,
                              timeout=timeout, **kwargs)

    def wl_copy(self, text, primary=False):
        """Puts `text` on the Wayland clipboard (or the primary selection) the way a Wayland
        program does; wl-copy serves it from the background until another program takes it."""
        args = ["wl-copy"] + (["--primary"] if primary else []) + ["--", text]
        # The background copy keeps the standard descriptors: none may be a pipe we wait on.
        subprocess.run(self.as_user(args), env=self.user_env(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10,
                       check=True)

    def wl_paste(self, primary=False):
        """The bytes a Wayland program pastes as text, or None when nothing is offered.
        Read through a pipe: wl-paste picks the type from a file's name otherwise."""
        args = ["wl-paste", "--no-newline", "--type", "text/plain;charset=utf-8"]
        result = self.wayland_client(args + (["--primary"] if primary else []))
        return result.stdout if result.returncode == 0 else None

    def swaymsg(self, *args, check=True):
        """sway's answer to an IPC message, parsed; None when it did not answer (with
        `check` false)."""
        result = subprocess.run(["swaymsg", "-s", self.swaysock, "-r", *args],
                                capture_output=True, text=True, timeout=10)
        if result.returncode != 0:
            if check:
                raise AssertionError(f"swaymsg {' '.join(args)}: {result.stderr.strip()}")
            return None
        return json.loads(result.stdout) if result.stdout.strip() else None

    def views(self):
        """Every window sway manages: (node, floating) for each, from its tree."""
        found = []

        def walk(node, floating):
            if node.get("type") in ("con", "floating_con") and node.get("pid"):
                found.append((node, floating))
            for child in node.get("nodes", []):
                walk(child, floating)
            for child in node.get("floating_nodes", []):
                walk(child, True)

        walk(self.swaymsg("-t", "get_tree"), False)
        return found

    def view_of(self, pid):
        """sway's node for the window of process `pid` and whether it floats, or None."""
        for node, floating in self.views():
            if node["pid"] == pid:
                return node, floating
        return None

    def output_rect(self):
        outputs = [o for o in self.swaymsg("-t", "get_outputs") if o.get("active")]
        if len(outputs) != 1:
            raise AssertionError(f"expected one active output, got {outputs}")
        return outputs[0]["rect"]

    def log(self):
        self._log.flush()
        with open(self._log.name, "rb") as f:
            return f.read().decode(errors="replace")

    def __exit__(self, *exc):
        if self.pointer is not None:
            self.pointer.close()
            self.pointer = None
        if self._sway is not None and self._sway.poll() is None:
            self._sway.send_signal(signal.SIGTERM)
            try:
                self._sway.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._sway.kill()
                self._sway.wait()
        # Xwayland was started with -terminate and leaves once its compositor has gone; the
        # clipboard servers wl-copy left behind lose their compositor too.
        for pid in self._session_processes():
            _wait_gone(pid)
        if getattr(self, "_log", None):
            self._log.close()
        if self._root:
            shutil.rmtree(self._root, ignore_errors=True)
        return False

    def _session_processes(self):
        """Processes of the session's user that carry its runtime folder."""
        found = []
        if not getattr(self, "runtime_dir", None):
            return found
        marker = f"XDG_RUNTIME_DIR={self.runtime_dir}".encode()
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.stat(f"/proc/{entry}").st_uid != SESSION_UID:
                    continue
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if marker in f.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                continue
        return found


def _wait_gone(pid):
    """Waits until `pid` has ended, and kills it when it does not end by itself."""
    try:
        wait_gone(pid)
    except AssertionError:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
