"""The accessibility bridge and the session bus, on the real program: GTK 3 loads the bridge
as it starts, and the bridge goes looking for its bus. Without a session bus the program
starts none (no autolaunch), with one that knows no accessibility bus it says nothing
about it, with one that hangs it still opens its window, and with the accessibility
launcher there the bridge is on the accessibility bus. stderr stays empty in every case,
through a start, a click and the exit."""

import importlib.util
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
# Each case brings its own X session (see own_session): no session for the module.
from plovik_e2e.base import FakeTreeCase  # noqa: E402
from plovik_e2e.session_bus import (BusPrograms, PrivateSessionBus,  # noqa: E402
                                    accessibility_bus_address, client_pids)
from plovik_e2e.system_bus import HungSystemBus, SOCKET_NAME  # noqa: E402
from plovik_e2e.xsession import XSession  # noqa: E402

# Where the session bus finds how to start the accessibility bus (package at-spi2-core).
LAUNCHER_SERVICE = "/usr/share/dbus-1/services/org.a11y.Bus.service"

# A GTK 3 window like the program's, without its care for the bridge.
BARE_GTK_WINDOW = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk
window = Gtk.Window(title="bare")
window.show_all()
GLib.timeout_add(1500, Gtk.main_quit)
Gtk.main()
"""


class SessionBus(FakeTreeCase):
    def setUp(self):
        super().setUp()
        if shutil.which("dbus-daemon") is None:
            self.skipTest("no dbus-daemon (package dbus-daemon)")
        self.devices.add_uart("ttyS0")

    def own_session(self):
        """An X session for this case alone: an accessibility launcher, and a bus started
        by autolaunch, leave their addresses on the root window for every later client."""
        session = XSession().__enter__()
        self.addCleanup(session.__exit__, None, None, None)
        self.session = session
        # Nothing at the place a session bus is looked for when none is named.
        self.assertFalse(os.path.exists(os.path.join(session.env["XDG_RUNTIME_DIR"], "bus")))
        for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE"):
            self.assertNotIn(name, session.env)
        return session

    def start_click_and_close(self, env=None, while_running=None):
        """Starts the program, copies its port with a click, calls `while_running` (with the
        program's pid), closes the window; the program's stderr."""
        self.start(env=env)
        self.assertEqual(self.view.click_and_read(75, self.view.half_row_y(2)), "/dev/ttyS0\n")
        if while_running is not None:
            while_running(self.program.window_pid())
        self.assertEqual(self.close_window(), 0)
        return self.program.stderr()

    def test_without_a_session_bus_no_bus_is_started_and_nothing_said(self):
        self.own_session()
        with BusPrograms() as started:
            self.assertEqual(self.start_click_and_close(), "")
            self.assertEqual(started.started(), [], "bus programs the program started")

    def test_a_bare_gtk_window_there_does_start_a_bus(self):
        # What the program is kept from: the same place, a plain GTK 3 window, an
        # autolaunched session bus and the accessibility bus behind it.
        if shutil.which("dbus-launch") is None:
            self.skipTest("no dbus-launch to autolaunch with (package dbus-x11)")
        if importlib.util.find_spec("gi") is None:
            self.skipTest("no python3 GObject bindings (package python3-gi)")
        session = self.own_session()
        with BusPrograms() as started:
            result = subprocess.run([sys.executable, "-c", BARE_GTK_WINDOW], env=session.env,
                                    capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            names = {name for _, name in started.started()}
        self.assertIn("dbus-launch", names)
        self.assertIn("dbus-daemon", names)

    def test_with_a_session_bus_nothing_is_said(self):
        if importlib.util.find_spec("gi") is None:
            self.skipTest("no python3 GObject bindings (package python3-gi)")
        cases = [
            ("the accessibility launcher", "launcher"),
            ("no accessibility launcher", "bare"),
            ("a bus that takes the connection and never answers", "hung"),
        ]
        for what, kind in cases:
            with self.subTest(bus=what):
                if kind == "launcher" and not os.path.exists(LAUNCHER_SERVICE):
                    self.skipTest(f"no {LAUNCHER_SERVICE} (package at-spi2-core)")
                session = self.own_session()
                if kind == "hung":
                    # A socket that takes connections and never says a word.
                    bus = HungSystemBus()
                    address = "unix:path=" + os.path.join(bus.dir, SOCKET_NAME)
                else:
                    bus = PrivateSessionBus(session.env, launcher=kind == "launcher")
                    address = bus.address
                self.addCleanup(bus.close)
                seen = {}

                def look(pid):
                    if kind == "hung":
                        seen["connections"] = bus.connections
                        return
                    # The program asked once and let go of the session bus.
                    seen["on session bus"] = pid in client_pids(address)
                    if kind == "launcher":
                        a11y = accessibility_bus_address(address)
                        seen["on accessibility bus"] = pid in client_pids(a11y)

                with BusPrograms() as started:
                    stderr = self.start_click_and_close(
                        env={"DBUS_SESSION_BUS_ADDRESS": address}, while_running=look)
                    names = sorted(name for _, name in started.started())
                self.assertEqual(stderr, "")
                if kind == "launcher":
                    self.assertEqual(seen, {"on session bus": False,
                                            "on accessibility bus": True})
                    # Started by the session bus, at the bridge's question.
                    self.assertIn("at-spi-bus-laun", names)
                elif kind == "bare":
                    self.assertEqual(seen, {"on session bus": False})
                    self.assertEqual(names, [], "nothing could be started through that bus")
                else:
                    self.assertEqual(seen, {"connections": 1}, "it asked, and gave up")
                    self.assertEqual(names, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
