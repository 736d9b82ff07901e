"""A pointer for a compositor's seat that has none, through the wlr virtual-pointer
protocol: the client in tests/e2e/wayland, built where wayland-scanner is installed."""

import os
import select
import subprocess

# Buttons as the kernel's input codes name them.
BTN_LEFT = 0x110
BTN_MIDDLE = 0x112
# A guard only: the compositor answers each request at once.
ANSWER_TIMEOUT = 30.0


def client_path():
    return os.environ.get("PLOVIK_VIRTUAL_POINTER", "")


def pointer_client_built():
    path = client_path()
    return bool(path) and os.access(path, os.X_OK)


class Pointer:
    """A virtual pointer on the session's seat, driven through the client built from the
    protocol's description; each call returns once the compositor has processed it."""

    def __init__(self, session):
        self.session = session
        self._proc = subprocess.Popen(
            session.as_user([client_path()]), env=session.user_env(),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self._expect_ok("adding the pointer")

    def _expect_ok(self, what):
        ready, _, _ = select.select([self._proc.stdout], [], [], ANSWER_TIMEOUT)
        line = self._proc.stdout.readline() if ready else "(no answer)"
        if line != "ok\n":
            self._proc.wait(timeout=10)
            raise AssertionError(f"virtual pointer failed {what}: {self._proc.stderr.read()}")

    def _send(self, command):
        self._proc.stdin.write(command + "\n")
        self._proc.stdin.flush()
        self._expect_ok(command)

    def move(self, x, y):
        """To (x, y) on the output, in pixels."""
        self._send(f"move {x} {y} {self.session.width} {self.session.height}")

    def click(self, button=BTN_LEFT):
        self._send(f"click {button}")

    def scroll(self, value):
        """A touchpad's vertical scroll by `value` (axis units, positive towards the user)."""
        self._send(f"scroll {value!r}")

    def scroll_stop(self):
        """The end of a touchpad's scroll gesture."""
        self._send("scroll-stop")

    def wheel(self, value, discrete):
        """One turn of a clicking wheel: `discrete` steps, `value` axis units in all."""
        self._send(f"wheel {value!r} {discrete}")

    def close(self):
        if self._proc.poll() is None:
            self._proc.stdin.close()
            try:
                self._proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._proc.kill()
                self._proc.wait()
        for f in (self._proc.stdout, self._proc.stderr):
            f.close()
