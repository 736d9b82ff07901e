#include "fixes/rule_parts.h"

#include "fixes/fix_constants.h"
#include "fixes/rule_text.h"
#include "os/paths.h"

namespace plovik {
namespace {

/// The socket the adapter is plugged in: ENV{ID_PATH} as 60-serial.rules sets it for a
/// TTY, else the USB device's kernel name ("1-1.4"), which names the same chain of hub ports
/// and lies on the parent that ATTRS{idVendor} matches (on the device itself: KERNEL).
enum class Socket { kNone, kIdPath, kKernelName };

Socket MatchSocket(const PortMatch& port, RuleTarget target, UsbIdentity& identity) {
  const std::optional<std::string> kernelName =
      port.usbDevice ? std::optional(BaseName(*port.usbDevice)) : std::nullopt;
  if (kernelName) identity.tag = "usb" + NamePart(*kernelName);
  if (target == RuleTarget::kTty && port.idPath && IsUdevMatchSafe(*port.idPath)) {
    identity.keys.push_back(MatchKey("ENV{ID_PATH}", *port.idPath));
    if (identity.tag.empty()) identity.tag = NamePart(*port.idPath);
    return Socket::kIdPath;
  }
  if (kernelName && IsUdevMatchSafe(*kernelName)) {
    identity.keys.push_back(
        MatchKey(target == RuleTarget::kTty ? "KERNELS" : "KERNEL", *kernelName));
    return Socket::kKernelName;
  }
  return Socket::kNone;
}

/// The keys that tell one channel of a multi-port adapter from the others, on its TTY.
bool MatchChannel(const PortMatch& port, Socket socket, UsbIdentity& identity) {
  if (port.multiInterface) {
    if (port.interfaceNumber) {
      const std::string number = LowerHex(*port.interfaceNumber, 2);
      identity.keys.push_back(MatchKey("ENV{ID_USB_INTERFACE_NUM}", number));
      identity.tag += "-if" + number;
      identity.notes.push_back("# The adapter has several ports; this is the one on interface " +
                               number + ".");
    } else if (socket != Socket::kIdPath) {
      // Only ID_PATH, which ends in the interface, would tell this channel from the others.
      return false;
    }
  }
  if (port.interfacePort) {
    // 60-serial.rules keeps the port number of a usb-serial port in .ID_PORT; ID_PATH and
    // the interface number are the same for every port of the interface.
    const std::string number = std::to_string(*port.interfacePort);
    identity.keys.push_back(MatchKey("ENV{.ID_PORT}", number));
    identity.tag += "-port" + number;
    identity.notes.push_back("# Its interface has several ports; this is port " + number + ".");
  }
  return true;
}

}  // namespace

std::string MatchKey(const std::string& key, const std::string& value) {
  return key + "==\"" + value + "\"";
}

std::optional<UsbIdentity> IdentifyUsbPort(const PortMatch& port, RuleTarget target) {
  if (!port.vendorId || !port.productId) return std::nullopt;
  const bool onTty = target == RuleTarget::kTty;
  // Keys of a parent must all match on one parent: the USB device holds all of these.
  const std::string attribute = onTty ? "ATTRS" : "ATTR";
  UsbIdentity identity;
  if (onTty) {
    identity.keys.push_back(MatchKey("SUBSYSTEM", "tty"));
  } else {
    identity.keys.push_back(MatchKey("SUBSYSTEM", "usb"));
    identity.keys.push_back(MatchKey("ENV{DEVTYPE}", "usb_device"));
  }
  identity.keys.push_back(MatchKey(attribute + "{idVendor}", LowerHex(*port.vendorId, 4)));
  identity.keys.push_back(MatchKey(attribute + "{idProduct}", LowerHex(*port.productId, 4)));
  Socket socket = Socket::kNone;
  if (port.serial && IsUdevMatchSafe(*port.serial)) {
    identity.keys.push_back(MatchKey(attribute + "{serial}", *port.serial));
    identity.tag = NamePart(*port.serial);
    if (identity.tag.empty()) identity.tag = "sn";
  } else {
    socket = MatchSocket(port, target, identity);
    if (socket == Socket::kNone) return std::nullopt;
    identity.notes.push_back(
        port.serial ? "# Its serial number holds characters a rule cannot match safely, so the "
                      "rule matches"
                    : "# It has no serial number (its by-id name is its model's), so the rule "
                      "matches");
    identity.notes.push_back(
        "# the USB socket it is plugged in, and holds for the adapter only in that socket.");
  }
  if (onTty && !MatchChannel(port, socket, identity)) return std::nullopt;
  return identity;
}

std::string DescribeAdapter(const PortMatch& port) {
  std::string adapter = port.product ? CommentText(*port.product) : "USB serial adapter";
  adapter += " (USB id " + LowerHex(*port.vendorId, 4) + ":" + LowerHex(*port.productId, 4) +
             "), " + CommentText(port.name) + " when this rule was written.";
  return adapter;
}

std::string DefaultName(const PortMatch& port, const UsbIdentity& identity) {
  std::string name = port.product ? NamePart(*port.product, LetterCase::kLower) : "";
  if (name.empty()) {
    name = "usb_serial_" + LowerHex(*port.vendorId, 4) + "_" + LowerHex(*port.productId, 4);
  }
  return name + "-" + identity.tag;
}

std::string JoinRule(const std::vector<std::string>& comments, const std::vector<std::string>& keys,
                     const std::string& action) {
  std::string rule;
  for (const std::string& line : comments) rule += line + "\n";
  for (const std::string& key : keys) rule += key + ", ";
  return rule + action + "\n";
}

void AddCommands(UdevFix& fix, const std::string& triggerPath) {
  const std::string file = ShellQuote(fix.file);
  const std::string reload = "sudo udevadm control --reload";
  // An "add" event for the device runs the rules for it again, now with the new file.
  const std::string trigger = "sudo udevadm trigger --action=add " + ShellQuote(triggerPath);
  fix.install = {
      "sudo tee " + file + " >/dev/null <<'" + kHereDocEnd + "'\n" + fix.rule + kHereDocEnd, reload,
      trigger};
  fix.undo = {"sudo rm " + file, reload, trigger};
}

}  // namespace plovik
