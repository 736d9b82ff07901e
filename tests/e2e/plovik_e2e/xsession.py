"""Xvfb and a window manager (openbox, or i3) on a free display, for the length of a test."""

import os
import shutil
import signal
import subprocess
import tempfile
import time


class XSession:
    """Starts Xvfb (display picked by the server itself) and a window manager, waits until
    both accept clients, and stops both by process id. Use as a context manager.
    `window_manager` is "openbox" (also True), "i3", or None for none; `config_lines` are
    added to i3's configuration."""

    def __init__(self, width=1024, height=768, window_manager="openbox", config_lines=()):
        self.width = width
        self.height = height
        self.window_manager = window_manager
        self.config_lines = list(config_lines)
        self.display = None
        self.env = None
        self._xvfb = None
        self._wm = None
        self._home = None

    def __enter__(self):
        self._home = tempfile.mkdtemp(prefix="plovik-xhome-")
        read_fd, write_fd = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             f"{self.width}x{self.height}x24", "-ac", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 20
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.__exit__(None, None, None)
            raise RuntimeError("Xvfb did not report a display")
        self.display = ":" + number.decode().strip()
        self.env = self.client_env()
        try:
            self._start_window_manager()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start_window_manager(self):
        if self.window_manager in (True, "openbox"):
            self._start_wm(["openbox", "--sm-disable"], "Openbox")
        elif self.window_manager == "i3":
            # Our own one-line configuration: the system's one starts a bar and a wizard.
            config = os.path.join(self.env["XDG_CONFIG_HOME"], "i3", "config")
            os.makedirs(os.path.dirname(config))
            with open(config, "w") as f:
                # Without the header i3 takes the file for its old format and converts it,
                # losing lines such as for_window.
                f.write("# i3 config file (v4)\nfont pango:DejaVu Sans 8\n")
                f.writelines(line + "\n" for line in self.config_lines)
            self._start_wm(["i3", "-c", config], "i3")
        elif self.window_manager:
            raise ValueError(f"unknown window manager {self.window_manager!r}")

    def client_env(self, extra=None):
        return x_client_env(self.display, self._home, extra)

    def _start_wm(self, command, name):
        """Starts `command` and waits until `wmctrl -m` reports `name`."""
        self._wm = subprocess.Popen(command, env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self._wm.poll() is not None:
                break
            probe = subprocess.run(["wmctrl", "-m"], env=self.env, capture_output=True,
                                   text=True)
            if probe.returncode == 0 and f"Name: {name}\n" in probe.stdout:
                return
            time.sleep(0.05)
        raise RuntimeError(f"{command[0]} did not start")

    def __exit__(self, *exc):
        for proc in (self._wm, self._xvfb):
            if proc is not None and proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        if self._home:
            shutil.rmtree(self._home, ignore_errors=True)
        return False

    def run(self, args, **kwargs):
        """Runs an X client (xprop, xdotool, ...) on this display."""
        return subprocess.run(args, env=self.env, capture_output=True, text=True,
                              timeout=kwargs.pop("timeout", 20), **kwargs)


def x_client_env(display, home, extra=None):
    """The environment of an X client of `display`, with its folders under `home`."""
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "DISPLAY": display,
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_RUNTIME_DIR": home,
        "LANG": "C.UTF-8",
    }
    # The sanitizers' settings, and GLib's allocator choice that lets LeakSanitizer see
    # a GObject the program never releases.
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS", "G_SLICE"):
        if name in os.environ:
            env[name] = os.environ[name]
    if extra:
        env.update(extra)
    return env
