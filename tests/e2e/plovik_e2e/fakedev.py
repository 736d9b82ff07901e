"""A fake TTY class directory and /dev for the program, in a private mount namespace.

The program keeps its real paths: the launcher bind-mounts the test's trees over
/sys/class/tty, /sys/bus and /dev inside a namespace of its own, so files the test adds or removes
from outside arrive as real inotify events on "/dev" inside. Pseudo-terminals stand in for
UARTs: a node is a symlink to the slave, which stays reachable inside through a bind of
the real /dev.
"""

import os
import shutil
import subprocess
import tempfile

BASIC_NODES = ("null", "zero", "full", "random", "urandom", "tty", "ptmx", "pts", "shm")


def namespaces_available():
    """(True, "") when this process may make a private mount namespace, else (False, why)."""
    if os.geteuid() != 0:
        return False, "needs root for unshare --mount"
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "--fork",
                            "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        return False, "unshare refused: " + probe.stderr.strip()
    return True, ""


class FakeDevices:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="plovik-fakedev-")
        os.chmod(self.root, 0o755)
        self.tty_class = os.path.join(self.root, "class")
        self.dev = os.path.join(self.root, "dev")
        self.real_dev = os.path.join(self.root, "realdev")
        for d in (self.tty_class, self.dev, self.real_dev):
            os.mkdir(d)
            os.chmod(d, 0o755)
        # The buses the program sees: only the USB devices a test adds.
        self.sys_bus = os.path.join(self.root, "sys", "bus")
        self.usb_devices = os.path.join(self.sys_bus, "usb", "devices")
        os.makedirs(self.usb_devices)
        for dirpath, _, _ in os.walk(os.path.join(self.root, "sys")):
            os.chmod(dirpath, 0o755)
        for name in BASIC_NODES:
            os.symlink(os.path.join(self.real_dev, name), os.path.join(self.dev, name))
        self._masters = {}

    def close(self):
        for fd in self._masters.values():
            os.close(fd)
        self._masters.clear()
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def launcher(self, user=None, hide=()):
        """Command prefix that runs a program inside the namespace (as `user`, a uid, when
        given). Each file in `hide` is replaced there by an empty file."""
        empty = os.path.join(self.root, "empty")
        open(empty, "w").close()
        hides = "".join(f'mount --bind "{empty}" "{os.path.realpath(p)}"; ' for p in hide)
        script = ('set -e; mount --rbind /dev "$1"; mount --bind "$2" /sys/class/tty; '
                  'mount --bind "$4" /sys/bus; '
                  'mount --bind "$3" /dev; ' + hides + 'shift 4; exec "$@"')
        prefix = ["unshare", "--mount", "--propagation", "private", "--fork", "--",
                  "sh", "-c", script, "sh", self.real_dev, self.tty_class, self.dev,
                  self.sys_bus]
        if user is not None:
            prefix += ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"]
        return prefix

    # --- class entries -------------------------------------------------------------
    def _class_entry(self, name, driver=True, type_attr=False):
        entry = os.path.join(self.tty_class, name)
        os.makedirs(os.path.join(entry, "device"), exist_ok=True)
        if driver:
            os.makedirs(os.path.join(entry, "device", "driver"), exist_ok=True)
        if type_attr:
            with open(os.path.join(entry, "type"), "w") as f:
                f.write("4\n")
        for dirpath, dirnames, _ in os.walk(entry):
            os.chmod(dirpath, 0o755)
        return entry

    def _pty_node(self, name):
        master, slave = os.openpty()
        slave_path = os.ttyname(slave)
        os.close(slave)
        self._masters[name] = master
        os.chmod(slave_path, 0o666)
        rel = os.path.relpath(slave_path, "/dev")
        os.symlink(os.path.join(self.real_dev, rel), os.path.join(self.dev, name))

    def add_uart(self, name):
        """A UART with hardware present: type attribute, driver, a working terminal."""
        self._class_entry(name, driver=True, type_attr=True)
        self._pty_node(name)

    def add_dead_uart(self, name):
        """A UART slot with no hardware: type attribute, but the node is no terminal."""
        self._class_entry(name, driver=True, type_attr=True)
        os.symlink(os.path.join(self.real_dev, "null"), os.path.join(self.dev, name))

    def add_silent_uart(self, name, uart_type="4"):
        """A UART whose node, a regular file every user may read and write, opens but is no
        terminal; with `uart_type` "0", a slot where the kernel found no chip."""
        entry = self._class_entry(name, driver=True, type_attr=True)
        with open(os.path.join(entry, "type"), "w") as f:
            f.write(uart_type + "\n")
        node = os.path.join(self.dev, name)
        open(node, "w").close()
        os.chmod(node, 0o666)

    def add_usb(self, name):
        """A USB adapter: driver bound, no type attribute, node read-write for the user.
        The class entry is made first and the node last, as the kernel does."""
        self._class_entry(name, driver=True, type_attr=False)
        self._pty_node(name)

    def add_usb_adapter(self, name, usb_path, vendor, product_id, manufacturer, product,
                        serial, driver="ftdi_sio", by_id=None, by_path=None, interface_number=0,
                        interfaces=None, latency_timer=None):
        """A USB adapter whose class entry leads to a sysfs-like device tree in the test's
        temp dir: the USB device `usb_path` (such as "1-4") with its descriptors, interface
        "<usb_path>:1.<interface_number>" bound to `driver`, and the port device below it.
        `by_id` and `by_path` name links in /dev/serial/by-id and by-path to the node. A
        descriptor given as None has no file, as for a device that does not report it;
        `interfaces` is the device's bNumInterfaces, `latency_timer` the port device's
        attribute of that name. Called once per interface, it makes the ports of a
        multi-channel chip. The device and its interface are listed in the bus's devices, as
        the kernel lists them."""
        sysfs = os.path.join(self.root, "sys")
        driver_dir = os.path.join(sysfs, "bus", "usb-serial", "drivers", driver)
        bus_dir = os.path.join(sysfs, "bus", "usb-serial")
        usb_dev = self.usb_device_dir(usb_path)
        interface = os.path.join(usb_dev, f"{usb_path}:1.{interface_number}")
        port = os.path.join(interface, name)
        for d in (driver_dir, port):
            os.makedirs(d, exist_ok=True)
        attrs = {usb_dev: {"idVendor": vendor, "idProduct": product_id,
                           "manufacturer": manufacturer, "product": product, "serial": serial,
                           "devnum": "5",
                           "bNumInterfaces": None if interfaces is None else f"{interfaces:2d}"},
                 interface: {"bInterfaceNumber": f"{interface_number:02x}",
                             "bInterfaceClass": "ff", "bInterfaceSubClass": "ff"},
                 port: {"latency_timer": latency_timer}}
        for d, values in attrs.items():
            for attr, value in values.items():
                if value is None:
                    continue
                with open(os.path.join(d, attr), "wb") as f:
                    f.write((value.encode() if isinstance(value, str) else value) + b"\n")
        os.symlink(driver_dir, os.path.join(port, "driver"))
        os.symlink(bus_dir, os.path.join(port, "subsystem"))
        self._bind_interface(usb_path, driver, interface_number)
        for path in (usb_dev, interface):
            listed = os.path.join(self.usb_devices, os.path.basename(path))
            if not os.path.lexists(listed):
                os.symlink(path, listed)
        for dirpath, _, _ in os.walk(sysfs):
            os.chmod(dirpath, 0o755)
        entry = os.path.join(self.tty_class, name)
        os.mkdir(entry)
        os.chmod(entry, 0o755)
        os.symlink(port, os.path.join(entry, "device"))
        self._pty_node(name)
        for folder, link in (("by-id", by_id), ("by-path", by_path)):
            if link:
                d = os.path.join(self.dev, "serial", folder)
                os.makedirs(d, exist_ok=True)
                os.chmod(os.path.dirname(d), 0o755)
                os.chmod(d, 0o755)
                os.symlink(os.path.join("..", "..", name), os.path.join(d, link))

    def slave_path(self, name):
        """The pseudo-terminal behind `name`'s node, as this process (outside the namespace)
        reaches it."""
        target = os.readlink(os.path.join(self.dev, name))
        return os.path.join("/dev", os.path.relpath(target, self.real_dev))

    def usb_device_dir(self, usb_path):
        return os.path.join(self.root, "sys", "devices", "pci0000:00", "0000:00:14.0", "usb1",
                            usb_path)

    def _bind_interface(self, usb_path, driver, interface_number=0):
        """Points the `driver` link of interface <usb_path>:1.N at the USB driver `driver`."""
        link = os.path.join(self.usb_device_dir(usb_path), f"{usb_path}:1.{interface_number}",
                            "driver")
        driver_dir = os.path.join(self.sys_bus, "usb", "drivers", driver)
        os.makedirs(driver_dir, exist_ok=True)
        for d in (os.path.dirname(driver_dir), driver_dir):
            os.chmod(d, 0o755)
        if os.path.lexists(link):
            os.unlink(link)
        os.symlink(driver_dir, link)

    def take_through_usbfs(self, name, usb_path):
        """What brltty does to an adapter made by `add_usb_adapter`: the serial driver is
        detached (the node, the class entry and the port device go) and usbfs claims the
        interface, which stays."""
        self.remove(name)
        interface = os.path.join(self.usb_device_dir(usb_path), f"{usb_path}:1.0")
        shutil.rmtree(os.path.join(interface, name), ignore_errors=True)
        self._bind_interface(usb_path, "usbfs")

    def add_locked(self, name):
        """A port with a bound driver whose node, a regular file, only root may open."""
        self._class_entry(name, driver=True, type_attr=False)
        node = os.path.join(self.dev, name)
        open(node, "w").close()
        os.chmod(node, 0o600)

    def add_console(self, name):
        """A virtual console: a class entry without a driver link."""
        self._class_entry(name, driver=False)
        self._pty_node(name)

    def add_class_only(self, name):
        """A class entry whose node does not exist."""
        self._class_entry(name, driver=True)

    def remove(self, name):
        """Unplugs `name`: the node goes first, then the class entry."""
        node = os.path.join(self.dev, name)
        if os.path.lexists(node):
            os.unlink(node)
        shutil.rmtree(os.path.join(self.tty_class, name), ignore_errors=True)
        master = self._masters.pop(name, None)
        if master is not None:
            os.close(master)
