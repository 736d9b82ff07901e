"""A private system bus for a test: a dbus-daemon of its own, listening on a socket in a
temporary folder that the program's namespace mounts over /run/dbus, where the system
bus's socket is looked for; and a fake ModemManager on it."""

import importlib.util
import os
import queue
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

SYSTEM_BUS_DIR = "/run/dbus"
SOCKET_NAME = "system_bus_socket"
FAKE_MODEM_MANAGER = os.path.join(os.path.dirname(__file__), "fake_modem_manager.py")
CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
"""


def system_bus_available():
    """(True, "") when a private system bus and the fake ModemManager can run here, else
    (False, why)."""
    if shutil.which("dbus-daemon") is None:
        return False, "no dbus-daemon (package dbus-daemon)"
    if importlib.util.find_spec("gi") is None:
        return False, "no python3 GObject bindings (package python3-gi)"
    if not os.path.isdir(SYSTEM_BUS_DIR):
        return False, f"no {SYSTEM_BUS_DIR} to mount a private bus on"
    return True, ""


def with_bus_dir(launcher, bus_dir):
    """The namespace `launcher` (a command prefix) with `bus_dir` mounted over /run/dbus
    inside, before the program starts; the mount is made while still root, before a
    launcher's change of user."""
    mount = ["sh", "-c", f'mount --bind "$0" {SYSTEM_BUS_DIR} && exec "$@"', bus_dir]
    at = launcher.index("setpriv") if "setpriv" in launcher else len(launcher)
    return launcher[:at] + mount + launcher[at:]



def start_dbus_daemon(command, env=None, on_failure=None):
    """Starts `command` (a dbus-daemon that does not fork) and returns its process once it
    listens, which it says by printing its address; raises RuntimeError, after
    `on_failure()`, when it does not."""
    read, write = os.pipe()
    proc = subprocess.Popen(command + [f"--print-address={write}"], env=env, pass_fds=(write,),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as printed:
        ready, _, _ = select.select([printed], [], [], 20)
        line = printed.readline() if ready else ""
    if not line.strip():
        if proc.poll() is None:
            proc.terminate()
            proc.wait(timeout=10)
        if on_failure is not None:
            on_failure()
        raise RuntimeError("dbus-daemon did not start")
    return proc

class PrivateSystemBus:
    """A dbus-daemon whose socket is `dir`/system_bus_socket; `address` reaches it from
    outside the namespace."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="plovik-bus-")
        os.chmod(self.dir, 0o755)
        self.socket = os.path.join(self.dir, SOCKET_NAME)
        self.address = "unix:path=" + self.socket
        config = os.path.join(self.dir, "bus.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(socket=self.socket))
        self.proc = start_dbus_daemon(
            ["dbus-daemon", "--config-file=" + config, "--nofork", "--nosyslog"],
            on_failure=self.close)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)
        shutil.rmtree(self.dir, ignore_errors=True)


class HungSystemBus:
    """A system bus socket that takes connections and never says a word, as a daemon that
    hangs does; `dir` holds it."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="plovik-hungbus-")
        os.chmod(self.dir, 0o755)
        path = os.path.join(self.dir, SOCKET_NAME)
        self._listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._listener.bind(path)
        os.chmod(path, 0o777)
        self._listener.listen(8)
        self._taken = []
        self.connections = 0
        self._thread = threading.Thread(target=self._take, daemon=True)
        self._thread.start()

    def _take(self):
        while True:
            try:
                connection, _ = self._listener.accept()
            except OSError:  # closed
                return
            self._taken.append(connection)
            self.connections += 1

    def close(self):
        self._listener.close()
        for connection in self._taken:
            connection.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class FakeModemManager:
    """The fake service on `bus`, using `port` as its modem's AT port; with `hold`, its
    answer to GetManagedObjects waits for `answer()`."""

    def __init__(self, bus, port, hold=False):
        self.proc = subprocess.Popen(
            [sys.executable, FAKE_MODEM_MANAGER, bus.address, port] + (["--hold"] if hold else []),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self._said = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.expect("ready")

    def _read(self):
        for line in self.proc.stdout:
            self._said.put(line.strip())
        self._said.put(None)

    def expect(self, line, timeout=20.0):
        """Waits until the fake reports `line`, passing over what it said before."""
        while True:
            try:
                said = self._said.get(timeout=timeout)
            except queue.Empty:
                raise AssertionError(f"the fake ModemManager never said {line!r}") from None
            if said is None:
                raise AssertionError(f"the fake ModemManager ended before {line!r}")
            if said == line:
                return

    def said(self, line):
        """Whether the fake has reported `line` since the last wait, without waiting."""
        while True:
            try:
                said = self._said.get_nowait()
            except queue.Empty:
                return False
            if said == line:
                return True

    def tell(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def answer(self):
        self.tell("answer")
        self.expect("answered")

    def remove_modem(self):
        self.tell("remove")
        self.expect("removed")

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._reader.join(timeout=10)
        self.proc.stdout.close()
