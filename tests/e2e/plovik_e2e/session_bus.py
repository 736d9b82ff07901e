"""A private session bus for a test, with or without the accessibility bus's launcher; who
is connected to a bus; and the bus programs a test's processes start, wherever they end up
in the process tree."""

import ctypes
import os
import shutil
import signal
import tempfile

from .program import descendants
from .system_bus import start_dbus_daemon

# The accessibility launcher and the registry, by the names the kernel keeps (15 bytes).
BUS_PROGRAMS = {"dbus-daemon", "dbus-launch", "at-spi-bus-laun", "at-spi2-registr"}

# A session bus that knows no services: nothing can be started through it.
BARE_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

PR_SET_CHILD_SUBREAPER = 36


class PrivateSessionBus:
    """A dbus-daemon of the test's own user at `address`, started with `env`. With
    `launcher`, it is the standard session bus, whose service folders name the accessibility
    bus's launcher (at-spi2-core), which it starts when asked; without, it knows no
    services."""

    def __init__(self, env, launcher=True):
        self.dir = tempfile.mkdtemp(prefix="plovik-session-bus-")
        socket_path = os.path.join(self.dir, "bus")
        self.address = "unix:path=" + socket_path
        if launcher:
            command = ["dbus-daemon", "--session", "--nofork", "--nosyslog",
                       "--address=" + self.address]
        else:
            config = os.path.join(self.dir, "bus.conf")
            with open(config, "w") as f:
                f.write(BARE_CONFIG.format(socket=socket_path))
            command = ["dbus-daemon", "--config-file=" + config, "--nofork", "--nosyslog"]
        self.proc = start_dbus_daemon(command, env=env, on_failure=self.close_dir)

    def close_dir(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)
        self.close_dir()


def _connect(address):
    from gi.repository import Gio
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def _call(connection, name, path, interface, method, args, answer):
    from gi.repository import Gio, GLib
    return connection.call_sync(name, path, interface, method, args, GLib.VariantType(answer),
                                Gio.DBusCallFlags.NO_AUTO_START, 10000, None).unpack()


def client_pids(address):
    """The process ids of the clients connected to the bus at `address` now."""
    from gi.repository import GLib
    connection = _connect(address)
    try:
        bus = ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus")
        (names,) = _call(connection, *bus, "ListNames", None, "(as)")
        pids = set()
        for name in names:
            if not name.startswith(":") or name == connection.get_unique_name():
                continue
            try:
                (pid,) = _call(connection, *bus, "GetConnectionUnixProcessID",
                               GLib.Variant("(s)", (name,)), "(u)")
            except GLib.Error:  # gone between the listing and the question
                continue
            pids.add(pid)
        return pids
    finally:
        connection.close_sync(None)


def accessibility_bus_address(session_address):
    """Where the launcher on the session bus at `session_address` says the accessibility
    bus is (it must be running)."""
    connection = _connect(session_address)
    try:
        (address,) = _call(connection, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                           "GetAddress", None, "(s)")
        return address
    finally:
        connection.close_sync(None)


def _comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return None


class BusPrograms:
    """Catches the bus programs (BUS_PROGRAMS) that processes of this test start from now
    on. A bus started by autolaunch forks away from whoever started it; as long as this
    lasts, this process is the child subreaper, so such orphans come to it, not to init,
    and stay in its process tree. Use as a context manager; what it caught is stopped on
    the way out."""

    def __init__(self):
        self._libc = ctypes.CDLL(None, use_errno=True)
        self._before = set()

    def __enter__(self):
        if self._libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")
        self._before = set(descendants(os.getpid()))
        return self

    def started(self, besides=()):
        """[(pid, name)] of the bus programs among this process's descendants that were not
        there on entry, other than the pids in `besides`."""
        return [(pid, _comm(pid)) for pid in descendants(os.getpid())
                if pid not in self._before and pid not in besides
                and _comm(pid) in BUS_PROGRAMS]

    def __exit__(self, *exc):
        for pid, _ in self.started():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                continue
            try:
                os.waitpid(pid, 0)  # an orphan that came to us
            except ChildProcessError:
                pass  # a child of another process, which waits for it
        self._libc.prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)
        return False
