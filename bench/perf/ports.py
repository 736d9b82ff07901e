"""The ten fake ports the memory, idle and latency figures run among."""

from plovik_e2e.fakedev import FakeDevices

# Four UARTs and six USB adapters.
UARTS = [f"ttyS{i}" for i in range(4)]
USBS = [f"ttyUSB{i}" for i in range(6)]


def ten_ports():
    devices = FakeDevices()
    for name in UARTS:
        devices.add_uart(name)
    for name in USBS:
        devices.add_usb(name)
    return devices


def expected_order():
    return UARTS + USBS
