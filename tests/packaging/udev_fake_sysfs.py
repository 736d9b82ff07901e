"""Runs `udevadm test` for USB serial adapters that this machine does not have: run as root
inside a private mount namespace of its own (`unshare --mount --propagation private`), it
puts tmpfs over /sys, /dev, /run and /etc/udev/rules.d (udevadm test makes links and
database entries), builds in /sys the sysfs tree of the adapters below, copies the rule files given into /etc/udev/rules.d and prints, as JSON, what
udev's own rules and builtins (usb_id, path_id) and those files make of each TTY:
{"ttyUSB0": {"DEVLINKS": [...], "TAGS": [...], "ID_PATH": "...", ...}, ...}, with the
port's latency_timer as it is after the run.

The tree is the one the sample ports of tests/fixes/sample_ports.h describe; a change there
is a change here."""

import json
import os
import shutil
import subprocess
import sys

PCI = "/sys/devices/pci0000:00/0000:00:14.0"
USB1 = PCI + "/usb1"

# (USB device path below usb1, idVendor, idProduct, serial or None, product,
#  [(interface number, port number, tty name)])
ADAPTERS = [
    ("1-1/1-1.4", "0403", "6001", "A10K3ZQ9", "FT232R USB UART", [(0, 0, "ttyUSB0")]),
    ("1-2", "1a86", "7523", None, "USB Serial", [(0, 0, "ttyUSB1")]),
    ("1-3", "0403", "6010", "FT4XK2B1", "Dual RS232-HS",
     [(0, 0, "ttyUSB2"), (1, 0, "ttyUSB3")]),
    ("1-6/1-6.2", "1a86", "7523", None, "USB Serial", [(0, 0, "ttyUSB4")]),
    ("1-5", "9710", "7840", "MOS42", "MCS7840", [(0, 0, "ttyUSB5"), (0, 1, "ttyUSB6")]),
]
HUBS = ["1-1", "1-6"]
# The latency timer every fake port starts with.
FAKE_LATENCY_MS = "8"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def device(path, subsystem, uevent="", attributes=None, driver=None):
    """A sysfs device directory: its uevent, its subsystem link, its driver link and its
    attribute files."""
    os.makedirs(path, exist_ok=True)
    write(path + "/uevent", uevent)
    kind = "class" if subsystem == "tty" else "bus"
    os.symlink(f"/sys/{kind}/{subsystem}", path + "/subsystem")
    if driver:
        os.symlink(f"/sys/bus/{subsystem}/drivers/{driver}", path + "/driver")
    for name, value in (attributes or {}).items():
        write(f"{path}/{name}", value + "\n")


def usb_device(path, vendor, product_id, devnum, serial=None, product=None):
    attributes = {"idVendor": vendor, "idProduct": product_id, "bcdDevice": "0600",
                  "bDeviceClass": "00", "busnum": "1", "devnum": str(devnum),
                  "devpath": os.path.basename(path).partition("-")[2] or "0",
                  "manufacturer": "Test", "product": product or "Hub"}
    if serial is not None:
        attributes["serial"] = serial
    device(path, "usb", f"DEVTYPE=usb_device\nDRIVER=usb\nBUSNUM=001\nDEVNUM={devnum:03d}\n"
           f"PRODUCT={int(vendor, 16):x}/{int(product_id, 16):x}/600\n", attributes, "usb")


def build_tree():
    os.makedirs("/sys/class/tty")
    os.makedirs("/sys/bus/usb/drivers")
    os.makedirs("/sys/devices/pci0000:00")
    device(PCI, "pci", "DRIVER=xhci_hcd\nPCI_CLASS=C0330\nPCI_ID=8086:A36D\n"
           "PCI_SLOT_NAME=0000:00:14.0\n", {"vendor": "0x8086", "device": "0xa36d",
                                            "class": "0x0c0330"}, "xhci_hcd")
    devnum = 1
    usb_device(USB1, "1d6b", "0002", devnum)
    for hub in HUBS:
        devnum += 1
        usb_device(f"{USB1}/{hub}", "05e3", "0610", devnum)
    for where, vendor, product_id, serial, product, interfaces in ADAPTERS:
        devnum += 1
        path = f"{USB1}/{where}"
        usb_device(path, vendor, product_id, devnum, serial, product)
        name = os.path.basename(path)
        for number, port_number, tty in interfaces:
            interface = f"{path}/{name}:1.{number}"
            if os.path.isdir(interface):
                device_port(interface, tty, port_number)
                continue
            device(interface, "usb", "DEVTYPE=usb_interface\nDRIVER=ftdi_sio\n"
                   "INTERFACE=255/255/255\n",
                   {"bInterfaceNumber": f"{number:02x}", "bInterfaceClass": "ff",
                    "bInterfaceSubClass": "ff", "bInterfaceProtocol": "ff",
                    "bNumEndpoints": "02"}, "ftdi_sio")
            device_port(interface, tty, port_number)


def device_port(interface, tty, port_number):
    """A usb-serial port below `interface` and its TTY."""
    port = f"{interface}/{tty}"
    # udev writes an attribute without truncating the file, as sysfs needs none: a timer of
    # one digit shows the write of another.
    device(port, "usb-serial", "DRIVER=ftdi_sio\n",
           {"port_number": str(port_number), "latency_timer": FAKE_LATENCY_MS}, "ftdi_sio")
    minor = int(tty[len("ttyUSB"):])
    device(f"{port}/tty/{tty}", "tty", f"MAJOR=188\nMINOR={minor}\nDEVNAME={tty}\n",
           {"dev": f"188:{minor}"})
    # As the kernel links a class device to its parent: ATTR{device/...} goes through it.
    os.symlink("../../../" + tty, f"{port}/tty/{tty}/device")
    os.symlink(f"{port}/tty/{tty}", f"/sys/class/tty/{tty}")


def udev_properties(tty):
    """The properties `udevadm test` ends with for `tty`, lists split."""
    # sd-device refuses a device that is not on sysfs, unless told not to check: udev's own
    # tests of rules on fake trees turn the check off the same way.
    env = dict(os.environ, SYSTEMD_DEVICE_VERIFY_SYSFS="0")
    done = subprocess.run(["udevadm", "test", "--action=add", f"/sys/class/tty/{tty}"],
                          capture_output=True, text=True, env=env)
    properties = {"status": done.returncode}
    # udev 252 prints the properties flush left, 257 indents them under "Properties:".
    for line in done.stdout.splitlines():
        key, sep, value = line.strip().partition("=")
        if sep and (key.isupper() or key.startswith("ID_")):
            properties[key] = value
    properties["DEVLINKS"] = properties.get("DEVLINKS", "").split()
    properties["TAGS"] = [t for t in properties.get("TAGS", "").split(":") if t]
    properties["log"] = done.stderr
    properties["output"] = done.stdout
    timer = f"/sys/class/tty/{tty}/device/latency_timer"
    if os.path.exists(timer):
        with open(timer, encoding="utf-8") as f:
            properties["latency_timer"] = f.read().strip()
    return properties


def usb_properties(path):
    """The properties `udevadm test` ends with for the USB device at `path`."""
    env = dict(os.environ, SYSTEMD_DEVICE_VERIFY_SYSFS="0")
    done = subprocess.run(["udevadm", "test", "--action=add", path],
                          capture_output=True, text=True, env=env)
    properties = {"status": done.returncode, "log": done.stderr, "output": done.stdout}
    for line in done.stdout.splitlines():
        key, sep, value = line.strip().partition("=")
        if sep and (key.isupper() or key.startswith("ID_")):
            properties[key] = value
    return properties


def main(argv):
    """argv: the rule files; or "--usb" and the rule files, to test the adapters' USB devices
    (by kernel name) instead of their TTYs; or "--real", a TTY of this machine, and the rule
    files, to test that TTY in the real sysfs (still with /dev, /run and the rules folder on
    tmpfs)."""
    usb = argv[:1] == ["--usb"]
    if usb:
        argv = argv[1:]
    real = argv[:1] == ["--real"]
    ttys = [argv[1]] if real else [tty for adapter in ADAPTERS for _, _, tty in adapter[5]]
    rule_files = argv[2:] if real else argv
    # udevadm test makes the links and writes the database: here only in the namespace.
    for point in ("/dev", "/run", "/etc/udev/rules.d") + (() if real else ("/sys",)):
        subprocess.run(["mount", "-t", "tmpfs", "tmpfs", point], check=True)
    if not real:
        build_tree()
    for path in rule_files:
        shutil.copy(path, "/etc/udev/rules.d/")
    if usb:
        json.dump({os.path.basename(where): usb_properties(f"{USB1}/{where}")
                   for where, *_ in ADAPTERS}, sys.stdout)
        return
    json.dump({tty: udev_properties(tty) for tty in ttys}, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1:])
