"""`plovik --explain --json` on a fake tree whose USB adapter gives hostile strings: the
output is one JSON document that Python's own parser loads, strings that are valid UTF-8
come back exactly as the device gave them, and those that are not come with their bytes."""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from plovik_e2e.fakedev import FakeDevices, namespaces_available  # noqa: E402
from plovik_e2e.program import program_path  # noqa: E402

# Valid UTF-8: an escape sequence that would clear a terminal, quotes, a backslash, markup
# and a right-to-left override.
MANUFACTURER = b'Evil "Maker" \\ <b>x</b>\x1b[2J \xe2\x80\xae'
# Not UTF-8: a stray byte and an overlong slash beside a valid override.
PRODUCT = b"Scope \xe2\x80\xae\xff\xc0\xaf"
SERIAL = b"SN\x07\x80"


class ExplainJson(unittest.TestCase):
    def setUp(self):
        ok, why = namespaces_available()
        if not ok:
            self.skipTest(why)
        self.devices = FakeDevices()
        self.addCleanup(self.devices.close)

    def explain_json(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        run = subprocess.run(self.devices.launcher() + [program_path(), "--explain", "--json"],
                             env=env, stdin=subprocess.DEVNULL, capture_output=True,
                             timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(run.stdout.isascii(), "the JSON output is plain ASCII")
        return json.loads(run.stdout)

    def test_hostile_usb_strings_load_and_read_back(self):
        self.devices.add_usb_adapter("ttyUSB0", "1-4", "1a86", "7523", MANUFACTURER, PRODUCT,
                                     SERIAL, driver="ch341")
        doc = self.explain_json()
        self.assertEqual(set(doc), {"ports", "unlisted", "portless"})
        (port,) = [p for p in doc["ports"] if p["name"] == "ttyUSB0"]
        self.assertEqual((port["node"], port["vendor_id"], port["product_id"]),
                         ("/dev/ttyUSB0", "1a86", "7523"))
        self.assertEqual(port["manufacturer"], MANUFACTURER.decode())
        self.assertNotIn("manufacturer_bytes", port)
        self.assertEqual(port["product"], "Scope \u202e\ufffd\ufffd\ufffd")
        self.assertEqual(port["product_bytes"], PRODUCT.hex())
        self.assertEqual(port["serial"], "SN\x07\ufffd")
        self.assertEqual(port["serial_bytes"], SERIAL.hex())
        # The tooltip's lines carry the product too: their bytes hold it exactly.
        self.assertTrue(any(PRODUCT in bytes.fromhex(line) for line in port["tooltip_bytes"]),
                        port["tooltip"])


if __name__ == "__main__":
    unittest.main()
