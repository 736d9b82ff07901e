"""ModemManager's ports in the row tooltips, on the real program: a fake ModemManager on a
private system bus, which the program's namespace mounts where the system bus's socket
is, says which port its modem uses. It answers at once, answers only when the test lets
it, or is not there at all; the window never waits for it. `plovik --explain` asks it once
and prints the same line with the rule that tells ModemManager to leave the device alone;
without an answer it still ends, and says nothing of ModemManager."""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import FakeTreeCase, setUpModule, tearDownModule  # noqa: E402,F401
from plovik_e2e.report import no_display_env, port_lines, run_explain  # noqa: E402
from plovik_e2e.system_bus import (FakeModemManager, HungSystemBus,  # noqa: E402
                                   PrivateSystemBus, system_bus_available, with_bus_dir)
from plovik_e2e.tooltip_case import TooltipCase, words  # noqa: E402

MODEM_PORT = "ttyACM0"
OTHER_PORT = "ttyACM1"
SAID = "used by ModemManager as a modem port"
# The modem's port is its primary AT port.
SAID_IN_FULL = SAID + " (AT, primary)"
# Tooltips are read again this many times while a change may still be on its way.
READS = 4


class ModemManagerPorts(TooltipCase):
    def setUp(self):
        super().setUp()
        ok, why = system_bus_available()
        if not ok:
            self.skipTest(why)
        self.devices.add_usb(MODEM_PORT)
        self.devices.add_usb(OTHER_PORT)
        self.namespace = self.devices.launcher

    def start_on_bus(self, bus_dir, user=None):
        """Starts the program (as `user`, a uid, when given) with `bus_dir` as its
        /run/dbus; the two ports are rows 2 and 3."""
        self.devices.launcher = lambda **kw: with_bus_dir(self.namespace(**kw), bus_dir)
        self.start(launcher={"user": user} if user is not None else None)

    def private_bus(self):
        bus = PrivateSystemBus()
        self.addCleanup(bus.close)
        return bus

    def fake_modem_manager(self, bus, hold=False):
        fake = FakeModemManager(bus, MODEM_PORT, hold=hold)
        self.addCleanup(fake.close)
        return fake

    def row_tip(self, row):
        text = self.tips.read_at(75, self.view.row_y(row))
        self.assertIsNotNone(text, f"row {row} shows a tooltip")
        return text

    def modem_row_tip_once(self, says):
        """The modem port's tooltip, read until it says (or, with `says` false, no longer
        says) what ModemManager told."""
        for _ in range(READS):
            text = self.row_tip(2)
            if (words(SAID) in words(text)) == says:
                return text
        return text

    def assert_silent(self, text):
        self.assertNotIn(words("ModemManager"), words(text), text)

    def test_an_answering_modem_manager_names_the_port_its_modem_uses(self):
        bus = self.private_bus()
        fake = self.fake_modem_manager(bus)
        self.start_on_bus(bus.dir)
        fake.expect("answered")
        self.assertEqual(self.view.visible_names(2), [MODEM_PORT, OTHER_PORT])
        self.assert_says(self.modem_row_tip_once(says=True), SAID_IN_FULL)
        self.assert_silent(self.row_tip(3))

        # The modem goes away: its port's tooltip says nothing of ModemManager any more.
        fake.remove_modem()
        self.assert_silent(self.modem_row_tip_once(says=False))
        # Closed while connected to the bus, it ends as ever.
        self.assertEqual(self.close_window(), 0)
        self.assertEqual(self.program.stderr(), "")

    def test_an_ordinary_user_is_told_until_modem_manager_stops(self):
        bus = self.private_bus()
        fake = self.fake_modem_manager(bus)
        self.start_on_bus(bus.dir, user=65534)
        fake.expect("answered")
        self.assert_says(self.modem_row_tip_once(says=True), SAID_IN_FULL)
        self.assert_silent(self.row_tip(3))

        # ModemManager stops, and its name has no owner: what it said goes with it.
        fake.close()
        self.assert_silent(self.modem_row_tip_once(says=False))
        self.assertEqual(self.program.stderr(), "")

    def test_a_slow_answer_keeps_nobody_waiting_and_counts_when_it_comes(self):
        bus = self.private_bus()
        fake = self.fake_modem_manager(bus, hold=True)
        self.start_on_bus(bus.dir)
        # The program has asked, and the answer is held back while the window lists its
        # ports, takes clicks and shows tooltips.
        fake.expect("asked")
        self.assertEqual(self.view.visible_names(2), [MODEM_PORT, OTHER_PORT])
        before = self.row_tip(2)
        self.assert_says(before, "middle-click copies")
        self.assert_silent(before)
        self.assertFalse(fake.said("answered"), "the answer was still held")

        fake.answer()
        self.assert_says(self.modem_row_tip_once(says=True), SAID_IN_FULL)
        self.assert_silent(self.row_tip(3))
        self.assertEqual(self.program.stderr(), "")

    def test_without_modem_manager_nothing_is_said(self):
        bus = self.private_bus()
        empty = tempfile.mkdtemp(prefix="plovik-nobus-")
        self.addCleanup(os.rmdir, empty)
        # No system bus at all, then a bus on which nobody owns ModemManager's name.
        for what, bus_dir in (("no bus", empty), ("name without owner", bus.dir)):
            with self.subTest(what):
                self.start_on_bus(bus_dir)
                self.assertEqual(self.view.visible_names(2), [MODEM_PORT, OTHER_PORT])
                for row in (2, 3):
                    text = self.row_tip(row)
                    self.assert_says(text, "middle-click copies")
                    self.assert_silent(text)
                self.assertEqual(self.program.stderr(), "", "no error line")


NOBODY = 65534
# The modem on USB, and an FTDI adapter beside it whose latency timer is the chip's default.
MODEM_TTY = "ttyUSB2"
MODEM_USB = "1-4"
FTDI_TTY = "ttyUSB0"
MODEM_FIX = f"Fix for {MODEM_TTY}: ModemManager leaves its USB device alone"
MODEM_RULE = ('SUBSYSTEM=="usb", ENV{DEVTYPE}=="usb_device", ATTR{idVendor}=="1e0e", '
              'ATTR{idProduct}=="9001", ATTR{serial}=="MDM7", ENV{ID_MM_DEVICE_IGNORE}="1"')
LATENCY_FIX = f"Fix for {FTDI_TTY}: the latency timer at 1 ms"
# Far beyond the half second the report waits for each answer; only a hang reaches it.
EXPLAIN_TIMEOUT = 30


class ExplainAsksModemManager(FakeTreeCase):
    def setUp(self):
        super().setUp()
        ok, why = system_bus_available()
        if not ok:
            self.skipTest(why)
        d = self.devices
        d.add_usb_adapter(FTDI_TTY, "1-2", "0403", "6001", "FTDI", "FT232R USB UART", "A10K",
                          latency_timer="16")
        d.add_usb_adapter(MODEM_TTY, MODEM_USB, "1e0e", "9001", "Plovik Test Modems",
                          "Test Modem", "MDM7", driver="option")

    def explain(self, bus_dir, *args):
        """`plovik --explain ARGS` as user NOBODY in the tree's namespace, with `bus_dir` as
        its /run/dbus and no display; its standard output."""
        done = run_explain(with_bus_dir(self.devices.launcher(user=NOBODY), bus_dir), *args,
                           env=no_display_env(drop=("DBUS_SYSTEM_BUS_ADDRESS",)),
                           timeout=EXPLAIN_TIMEOUT)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")
        return done.stdout

    def private_bus(self):
        bus = PrivateSystemBus()
        self.addCleanup(bus.close)
        return bus

    def fake_modem_manager(self, bus, hold=False):
        fake = FakeModemManager(bus, MODEM_TTY, hold=hold)
        self.addCleanup(fake.close)
        return fake

    def test_the_report_names_the_modem_port_and_offers_its_fix(self):
        bus = self.private_bus()
        fake = self.fake_modem_manager(bus)
        text = self.explain(bus.dir)
        fake.expect("answered")
        self.assertIn(SAID_IN_FULL, port_lines(text, "/dev/" + MODEM_TTY))
        self.assertNotIn("ModemManager", "\n".join(port_lines(text, "/dev/" + FTDI_TTY)))
        lines = text.splitlines()
        self.assertIn(MODEM_FIX, lines)
        fix = lines[lines.index(MODEM_FIX):]
        self.assertIn("    " + MODEM_RULE, fix)
        self.assertIn(f"sudo udevadm trigger --action=add /sys/bus/usb/devices/{MODEM_USB}", fix)
        # Only the modem's port gets it; the FTDI port gets its latency fix.
        self.assertEqual(text.count("ModemManager leaves"), 1)
        self.assertIn(LATENCY_FIX, lines)
        self.assertIn('ATTR{device/latency_timer}="1"', text)

        data = json.loads(self.explain(bus.dir, "--json"))
        ports = {port["name"]: port for port in data["ports"]}
        self.assertTrue(ports[MODEM_TTY]["modem_manager"])
        self.assertFalse(ports[FTDI_TTY]["modem_manager"])
        self.assertEqual(ports[FTDI_TTY]["latency_timer_ms"], 16)
        self.assertEqual([fix["kind"] for fix in ports[MODEM_TTY]["fixes"]],
                         ["fixed-name", "modem-manager"])
        self.assertEqual([fix["kind"] for fix in ports[FTDI_TTY]["fixes"]],
                         ["fixed-name", "latency"])

    def assert_nothing_of_modem_manager(self, text):
        self.assertIn("/dev/" + MODEM_TTY, text.splitlines())
        self.assertNotIn("ModemManager", text)
        self.assertNotIn("ID_MM_DEVICE_IGNORE", text)
        # The rest of the report is there as ever.
        self.assertIn(LATENCY_FIX, text.splitlines())

    def test_without_an_answer_the_report_ends_and_says_nothing_of_it(self):
        bus = self.private_bus()
        empty = tempfile.mkdtemp(prefix="plovik-nobus-")
        self.addCleanup(os.rmdir, empty)
        for what, bus_dir in (("no bus", empty), ("name without owner", bus.dir)):
            with self.subTest(what):
                self.assert_nothing_of_modem_manager(self.explain(bus_dir))
        # A bus daemon that takes the connection and never answers: no bus.
        hung = HungSystemBus()
        self.addCleanup(hung.close)
        self.assert_nothing_of_modem_manager(self.explain(hung.dir))
        self.assertGreater(hung.connections, 0, "the report tried the bus")
        # A ModemManager that is asked and does not answer in time.
        fake = self.fake_modem_manager(bus, hold=True)
        text = self.explain(bus.dir)
        fake.expect("asked")
        self.assert_nothing_of_modem_manager(text)
        self.assertFalse(fake.said("answered"), "the answer was still held")


if __name__ == "__main__":
    unittest.main(verbosity=2)
