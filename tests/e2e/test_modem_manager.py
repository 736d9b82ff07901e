"""ModemManager's ports in the row tooltips, on the real program: a fake ModemManager on a
private system bus, which the program's namespace mounts where the system bus's socket
is, says which port its modem uses. It answers at once, answers only when the test lets
it, or is not there at all; the window never waits for it."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.base import setUpModule, tearDownModule  # noqa: E402,F401
from plovik_e2e.system_bus import (FakeModemManager, PrivateSystemBus,  # noqa: E402
                                   system_bus_available, with_bus_dir)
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
