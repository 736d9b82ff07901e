"""The udev rules that Plovik offers, judged by udev itself. `udevadm verify` of Debian 13
(in a fresh trixie root; Debian 12's udev has no verify) accepts every rule made for the
sample ports, hostile device strings among them. `udevadm test` in a private mount
namespace, with this machine's udev and with Debian 13's: over a fake sysfs tree of USB
serial adapters, each fixed-name rule gives its adapter its link and no other adapter any,
each access rule tags its TTY in time for 73-seat-late.rules to act on the tag, each latency
rule sets its own port's timer and no other's, and each ModemManager rule marks its own USB
device and no other; and on
this machine's real ttyS0 the same, where the same rule numbered after 73-seat-late.rules is
too late. Needs root."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from support import SOURCE_DIR

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = os.environ.get("PLOVIK_UDEV_RULE_SAMPLES", "")

# The links the fixed-name rules of the fake tree's adapters make, by TTY; ttyUSB2 and
# ttyUSB5 are the first ports of adapters whose rules name only the second.
FIXED_NAMES = {
    "ttyUSB0": ["/dev/ft232r_usb_uart-A10K3ZQ9"],
    "ttyUSB1": ["/dev/usb_serial-usb1-2"],
    "ttyUSB2": [],
    "ttyUSB3": ["/dev/dual_rs232-hs-FT4XK2B1-if01"],
    "ttyUSB4": ["/dev/usb_serial-usb1-6_2"],
    "ttyUSB5": [],
    "ttyUSB6": ["/dev/mcs7840-MOS42-port1"],
}
FAKE_TREE_RULES = [f"{prefix}-plovik-{name}.rules" for prefix in ("70", "99")
                   for name in ("ft232r_usb_uart-A10K3ZQ9", "usb_serial-usb1-2",
                                "dual_rs232-hs-FT4XK2B1-if01", "usb_serial-usb1-6_2",
                                "mcs7840-MOS42-port1")]
# The fake tree's latency rules, and the timer of each TTY after udev ran them all: the
# first channel of the FT2232 and the first port of the MCS7840 keep theirs.
LATENCY_RULES = [f"99-plovik-{name}-latency.rules"
                 for name in ("ft232r_usb_uart-A10K3ZQ9", "usb_serial-usb1-2",
                              "dual_rs232-hs-FT4XK2B1-if01", "usb_serial-usb1-6_2",
                              "mcs7840-MOS42-port1")]
FAKE_LATENCY_MS = "8"  # as udev_fake_sysfs.py makes every port
LATENCY_AFTER = {"ttyUSB0": "1", "ttyUSB1": "1", "ttyUSB2": FAKE_LATENCY_MS, "ttyUSB3": "1",
                 "ttyUSB4": "1", "ttyUSB5": FAKE_LATENCY_MS, "ttyUSB6": "1"}
# Two of the ModemManager rules, one by serial number and one by socket, and the USB devices
# they must mark; the other adapters stay unmarked.
MODEM_MANAGER_RULES = ["76-plovik-ft232r_usb_uart-A10K3ZQ9-no-modem-manager.rules",
                       "76-plovik-usb_serial-usb1-6_2-no-modem-manager.rules"]
MODEM_MANAGER_IGNORED = {"1-1.4": True, "1-2": False, "1-3": False, "1-6.2": True,
                         "1-5": False}


def need_root_and_samples(test):
    if os.geteuid() != 0:
        test.skipTest("needs root (mount namespaces, a fresh root)")
    if not SAMPLES or not os.access(SAMPLES, os.X_OK):
        test.skipTest("PLOVIK_UDEV_RULE_SAMPLES names no built udev_rule_samples")


def write_samples(folder):
    """The sample rule files, written into `folder`; their names."""
    out = subprocess.run([SAMPLES, folder], check=True, capture_output=True, text=True).stdout
    return out.split()


def in_namespace(argv):
    """Runs `argv` in a private mount namespace of its own; its standard output."""
    done = subprocess.run(["unshare", "--mount", "--propagation", "private", "--fork", "--",
                           *argv], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError(f"{argv} failed:\n{done.stderr}")
    return done.stdout


def udev_test(args, script=os.path.join(HERE, "udev_fake_sysfs.py"), run=None):
    """What udev_fake_sysfs.py (at `script`) reports, run by `run`(argv), by default in a
    private mount namespace on this machine."""
    if run is None:
        return json.loads(in_namespace([sys.executable, script, *args]))
    return json.loads(run(["python3", script, *args]))


def seat_late_ran_uaccess(properties):
    return any("73-seat-late.rules" in line and "RUN 'uaccess'" in line
               for line in properties["log"].splitlines())


def check_fake_tree(test, report):
    """That each adapter of the fake tree got its own link and access, and nothing more."""
    test.assertEqual(sorted(report), sorted(FIXED_NAMES))
    for tty, links in FIXED_NAMES.items():
        with test.subTest(tty=tty):
            properties = report[tty]
            test.assertEqual(properties["status"], 0, properties["log"][-2000:])
            # udev's own rules still make their links beside ours.
            test.assertTrue(any(link.startswith("/dev/serial/by-path/")
                                for link in properties["DEVLINKS"]), properties["output"])
            ours = [link for link in properties["DEVLINKS"]
                    if not link.startswith(("/dev/serial/", "/dev/char/"))]
            test.assertEqual(ours, links)
            tagged = bool(links)
            test.assertEqual("uaccess" in properties["TAGS"], tagged)
            test.assertEqual(seat_late_ran_uaccess(properties), tagged)


def timer_written(properties, tty):
    """What udev wrote to the latency timer of `tty`'s own port device: the file's new value
    where `udevadm test` writes attributes (udev 252), else the value that the log says it
    would have written (udev 257 only logs the write in test mode); None for no write."""
    timer = f"/{tty}/tty/{tty}/device/latency_timer"
    if properties.get("latency_timer") != FAKE_LATENCY_MS:
        return properties.get("latency_timer")
    for line in properties["log"].splitlines():
        if "skipping writing" in line and timer + "}=" in line:
            return line.rsplit("}=", 1)[1].strip(' ".')
    return None


def check_latency(test, report):
    """That each latency rule wrote its own port's timer and no other."""
    test.assertEqual(sorted(report), sorted(LATENCY_AFTER))
    for tty, timer in LATENCY_AFTER.items():
        with test.subTest(tty=tty):
            properties = report[tty]
            test.assertEqual(properties["status"], 0, properties["log"][-2000:])
            written = timer_written(properties, tty)
            test.assertEqual(written, None if timer == FAKE_LATENCY_MS else timer,
                             properties["log"][-2000:])
            # No rule touches another port's timer.
            others = [line for line in properties["log"].splitlines()
                      if "latency_timer" in line and f"/{tty}/" not in line
                      and "Reading rules" not in line]
            test.assertEqual(others, [])


def check_modem_manager(test, report):
    """That each ModemManager rule marked its own USB device and no other."""
    test.assertEqual(sorted(report), sorted(MODEM_MANAGER_IGNORED))
    for device, ignored in MODEM_MANAGER_IGNORED.items():
        with test.subTest(device=device):
            properties = report[device]
            test.assertEqual(properties["status"], 0, properties["log"][-2000:])
            test.assertEqual(properties.get("DEVTYPE"), "usb_device", properties["output"])
            test.assertEqual(properties.get("ID_MM_DEVICE_IGNORE") == "1", ignored,
                             properties["output"])


class UdevTest(unittest.TestCase):
    def setUp(self):
        need_root_and_samples(self)
        if not shutil.which("udevadm"):
            self.skipTest("no udevadm on this machine")
        self.folder = tempfile.mkdtemp(prefix="plovik-rules-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.names = write_samples(self.folder)

    def rules(self, names):
        for name in names:
            self.assertIn(name, self.names)
        return [os.path.join(self.folder, name) for name in names]

    def test_each_adapter_gets_its_own_fixed_name_and_access(self):
        check_fake_tree(self, udev_test(self.rules(FAKE_TREE_RULES)))

    def test_each_latency_rule_sets_its_own_ports_timer(self):
        check_latency(self, udev_test(self.rules(LATENCY_RULES)))

    def test_each_modem_manager_rule_marks_its_own_usb_device(self):
        check_modem_manager(self, udev_test(["--usb", *self.rules(MODEM_MANAGER_RULES)]))

    def test_access_for_ttyS0_comes_before_the_seat_rules(self):
        if not os.path.exists("/sys/class/tty/ttyS0"):
            self.skipTest("this machine has no ttyS0")
        [rule] = self.rules(["70-plovik-ttyS0.rules"])
        properties = udev_test(["--real", "ttyS0", rule])["ttyS0"]
        self.assertEqual(properties["status"], 0, properties["log"][-2000:])
        self.assertIn("uaccess", properties["TAGS"])
        self.assertTrue(seat_late_ran_uaccess(properties), properties["log"][-2000:])
        # The same rule after 73-seat-late.rules tags the device when nothing reads the tag.
        late = os.path.join(self.folder, "74-late.rules")
        shutil.copy(rule, late)
        properties = udev_test(["--real", "ttyS0", late])["ttyS0"]
        self.assertIn("uaccess", properties["TAGS"])
        self.assertFalse(seat_late_ran_uaccess(properties))


class Debian13(unittest.TestCase):
    def test_udevadm_verify_and_test_accept_the_sample_rules(self):
        need_root_and_samples(self)
        if not shutil.which("mmdebstrap"):
            self.skipTest("no mmdebstrap to make a Debian 13 root with")
        sys.path.insert(0, HERE)
        from fresh_root import FreshRoot  # pylint: disable=import-outside-toplevel
        root = FreshRoot(SOURCE_DIR, "trixie")
        try:
            root.as_root(["sh", "-c", "apt-get update -q >/dev/null && apt-get install -y -q "
                          "--no-install-recommends udev python3 >/dev/null"])
            folder = root.host_path("/tmp/rules")
            os.makedirs(folder)
            names = write_samples(folder)
            self.assertGreater(len(names), 10)
            verify = ("cd /tmp/rules && udevadm verify --resolve-names=never *.rules 2>&1; "
                      "echo status=$?")
            out = root.as_root(["sh", "-c", verify])
            self.assertTrue(out.rstrip().endswith("status=0"), out)
            self.assertIn(f"Success: {len(names)}", out)
            # The check can fail: a rule with a key udev does not know.
            with open(os.path.join(folder, "bad.rules"), "w", encoding="utf-8") as f:
                f.write('SUBSYSTEM=="tty", SERIAL=="x", SYMLINK+="x"\n')
            out = root.as_root(["sh", "-c", verify])
            self.assertTrue(out.rstrip().endswith("status=1"), out)
            os.remove(os.path.join(folder, "bad.rules"))

            shutil.copy(os.path.join(HERE, "udev_fake_sysfs.py"), root.host_path("/tmp"))
            inside = [f"/tmp/rules/{name}" for name in FAKE_TREE_RULES]
            # Each of the root's commands runs in a private mount namespace of its own.
            check_fake_tree(self, udev_test(inside, "/tmp/udev_fake_sysfs.py", root.as_root))
            check_latency(self, udev_test([f"/tmp/rules/{name}" for name in LATENCY_RULES],
                                          "/tmp/udev_fake_sysfs.py", root.as_root))
            check_modem_manager(self, udev_test(
                ["--usb", *[f"/tmp/rules/{name}" for name in MODEM_MANAGER_RULES]],
                "/tmp/udev_fake_sysfs.py", root.as_root))
        finally:
            root.close()


if __name__ == "__main__":
    unittest.main()
