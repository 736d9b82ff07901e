#pragma once

#include <string>
#include <vector>

#include "fixes/udev_fix.h"

namespace plovik::testing {

/// An FTDI adapter with a serial number on socket 1-1.4 of the first xHCI controller.
inline PortMatch Ft232WithSerial() {
  PortMatch port;
  port.name = "ttyUSB0";
  port.device = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.4/1-1.4:1.0/ttyUSB0";
  port.usbDevice = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.4";
  port.vendorId = 0x0403;
  port.productId = 0x6001;
  port.serial = "A10K3ZQ9";
  port.product = "FT232R USB UART";
  port.idPath = "pci-0000:00:14.0-usb-0:1.4:1.0";
  port.interfaceNumber = 0;
  return port;
}

/// A CH340 without a serial number: its by-id name is every CH340's.
inline PortMatch Ch340WithoutSerial() {
  PortMatch port = Ft232WithSerial();
  port.name = "ttyUSB1";
  port.device = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB1";
  port.usbDevice = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
  port.vendorId = 0x1a86;
  port.productId = 0x7523;
  port.serial.reset();
  port.product = "USB Serial";
  port.idPath = "pci-0000:00:14.0-usb-0:2:1.0";
  return port;
}

/// The second channel of an FT2232H.
inline PortMatch Ft2232SecondChannel() {
  PortMatch port = Ft232WithSerial();
  port.name = "ttyUSB3";
  port.device = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.1/ttyUSB3";
  port.usbDevice = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3";
  port.productId = 0x6010;
  port.serial = "FT4XK2B1";
  port.product = "Dual RS232-HS";
  port.idPath = "pci-0000:00:14.0-usb-0:3:1.1";
  port.interfaceNumber = 1;
  port.multiInterface = true;
  return port;
}

/// The second port of a four-port adapter whose ports share one interface.
inline PortMatch Mcs7840SecondPort() {
  PortMatch port = Ft232WithSerial();
  port.name = "ttyUSB6";
  port.device = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-5/1-5:1.0/ttyUSB6";
  port.usbDevice = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-5";
  port.vendorId = 0x9710;
  port.productId = 0x7840;
  port.serial = "MOS42";
  port.product = "MCS7840";
  port.idPath = "pci-0000:00:14.0-usb-0:5:1.0";
  port.interfacePort = 1;
  return port;
}

/// The real 16550 UART most PCs have.
inline PortMatch BuiltInUart() {
  PortMatch port;
  port.name = "ttyS0";
  port.device = "/sys/devices/pnp0/00:00/00:00:0/00:00:0.0";
  return port;
}

/// Serial numbers that would break out of a udev string or add a key if written as they are.
inline std::vector<std::string> HostileSerials() {
  return {"A1\", SYMLINK+=\"evil",
          "A1\"",
          "A1,B2",
          "$env{HOME}",
          "%k",
          "A1\\",
          "A1\\\"",
          "A1\nSUBSYSTEM==\"tty\", RUN+=\"/bin/sh\"",
          "A1*",
          "A1|B2",
          "A1 ",
          "A1\xe2\x80\xae",
          "'; rm -rf / #"};
}

/// Ports whose rules `udevadm verify` should accept: the plain cases and hostile ones. The
/// first six are the adapters of the fake sysfs tree that tests/packaging/test_udev_rules.py
/// runs `udevadm test` on; a change here is a change there.
inline std::vector<PortMatch> SamplePorts() {
  std::vector<PortMatch> ports = {Ft232WithSerial(), Ch340WithoutSerial(), Ft2232SecondChannel(),
                                  Mcs7840SecondPort(), BuiltInUart()};
  PortMatch noIdPath = Ch340WithoutSerial();
  noIdPath.idPath.reset();
  noIdPath.usbDevice = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-6/1-6.2";
  ports.push_back(noIdPath);
  int n = 0;
  for (const std::string& serial : HostileSerials()) {
    PortMatch port = Ft232WithSerial();
    port.serial = serial;
    port.product = serial;
    port.usbDevice = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(++n);
    ports.push_back(port);
  }
  return ports;
}

}  // namespace plovik::testing
