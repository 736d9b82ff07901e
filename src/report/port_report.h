#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "facts/fact_context.h"
#include "fixes/udev_fix.h"

namespace plovik {

/// One process that holds a port, and how.
struct PortHolder {
  pid_t pid = 0;
  std::string command;  ///< its command name, raw; empty when it cannot be read
  bool open = false;    ///< it has a descriptor on the node
  bool locked = false;  ///< a UUCP lock file names it
};

/// A name a listed port had before on the same USB device, whose old node is still held.
struct FormerNameReport {
  std::string name;                  ///< "ttyACM0"
  std::optional<std::string> until;  ///< local time it left, "10:42"; absent when guessed
  bool guessed = false;              ///< seen only from a deleted node held now
  std::vector<PortHolder> heldBy;    ///< ascending by pid
};

/// Everything known of one listed port. Strings from devices are raw bytes, as sysfs holds
/// them: they may hold any byte but NUL and line feed, and need not be UTF-8.
struct ListedPortReport {
  std::string name;                ///< "ttyUSB0"
  std::string node;                ///< "/dev/ttyUSB0"
  std::vector<std::string> lines;  ///< the row tooltip's lines, raw, in its order
  std::optional<std::string> driver;
  std::optional<std::string> usbInterface;  ///< "1-4:1.0"; empty off USB
  std::optional<uint8_t> interfaceNumber;
  std::optional<uint16_t> vendorId;
  std::optional<uint16_t> productId;
  std::optional<std::string> product;       ///< as the device gives it
  std::optional<std::string> manufacturer;  ///< as the device gives it
  std::optional<std::string> serial;
  std::optional<std::string> databaseProduct;  ///< the hardware database's model, where used
  std::optional<std::string> databaseVendor;   ///< the hardware database's vendor, where used
  std::vector<std::string> byId;               ///< full paths, as the tooltip lists them
  std::vector<std::string> byPath;
  std::vector<std::string> aliases;        ///< other links in /dev to the node
  bool byIdShared = false;                 ///< no serial number: the by-id name is the model's
  std::optional<unsigned> latencyTimerMs;  ///< ftdi_sio ports: the chip's latency timer
  bool modemManager = false;               ///< ModemManager said it uses the port
  std::string copies;                      ///< what a middle click copies, without the line feed
  std::vector<PortHolder> holders;         ///< ascending by pid
  std::vector<FormerNameReport> formerNames;
  std::vector<UdevFix> fixes;
};

/// A TTY with a driver that is not listed, and why.
struct UnlistedPortReport {
  enum class Why { kNoPermission, kNoHardware };
  std::string name;
  std::string line;  ///< the blank place's line for it, "NAME: reason", raw
  Why why = Why::kNoHardware;
  std::optional<std::string> owner;  ///< kNoPermission: the node's owner, group and mode
  std::optional<std::string> group;
  std::optional<unsigned> mode;  ///< permission bits, 0660
  std::vector<UdevFix> fixes;
};

/// A USB device that looks like a serial adapter and has no port.
struct PortlessDeviceReport {
  std::string line;                     ///< the blank place's line for it, raw
  std::vector<std::string> interfaces;  ///< "1-4:1.0", ...
  std::optional<uint16_t> vendorId;
  std::optional<uint16_t> productId;
  std::optional<std::string> product;
};

/// What the tooltips know, for a terminal or a script.
struct Report {
  std::vector<ListedPortReport> listed;      ///< in the window's order
  std::vector<UnlistedPortReport> unlisted;  ///< in the ports' natural order
  std::vector<PortlessDeviceReport> portless;
};

}  // namespace plovik
