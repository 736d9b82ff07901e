#include "fixes/udev_rules.h"

#include <string>

#include "fixes/fix_constants.h"
#include "fixes/rule_text.h"

namespace plovik {
namespace {

/// What tells one USB port apart from every other: the rule's match keys besides the
/// subsystem, the comment lines that say how, and a short tag for names made from it.
struct UsbIdentity {
  std::vector<std::string> keys;
  std::vector<std::string> notes;
  std::string tag;
};

std::string Key(const std::string& key, const std::string& value) {
  return key + "==\"" + value + "\"";
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The socket the adapter is plugged in: ENV{ID_PATH} as 60-serial.rules sets it, else
/// the USB device's kernel name ("1-1.4"), which names the same chain of hub ports and lies
/// on the parent that ATTRS{idVendor} matches.
enum class Socket { kNone, kIdPath, kKernelName };

Socket MatchSocket(const PortMatch& port, UsbIdentity& identity) {
  const std::optional<std::string> kernelName =
      port.usbDevice ? std::optional(BaseName(*port.usbDevice)) : std::nullopt;
  if (kernelName) identity.tag = "usb" + NamePart(*kernelName);
  if (port.idPath && IsUdevMatchSafe(*port.idPath)) {
    identity.keys.push_back(Key("ENV{ID_PATH}", *port.idPath));
    if (identity.tag.empty()) identity.tag = NamePart(*port.idPath);
    return Socket::kIdPath;
  }
  if (kernelName && IsUdevMatchSafe(*kernelName)) {
    identity.keys.push_back(Key("KERNELS", *kernelName));
    return Socket::kKernelName;
  }
  return Socket::kNone;
}

std::optional<UsbIdentity> IdentifyUsbPort(const PortMatch& port) {
  if (!port.vendorId || !port.productId) return std::nullopt;
  UsbIdentity identity;
  identity.keys.push_back(Key("ATTRS{idVendor}", LowerHex(*port.vendorId, 4)));
  identity.keys.push_back(Key("ATTRS{idProduct}", LowerHex(*port.productId, 4)));
  Socket socket = Socket::kNone;
  if (port.serial && IsUdevMatchSafe(*port.serial)) {
    identity.keys.push_back(Key("ATTRS{serial}", *port.serial));
    identity.tag = NamePart(*port.serial);
    if (identity.tag.empty()) identity.tag = "sn";
  } else {
    socket = MatchSocket(port, identity);
    if (socket == Socket::kNone) return std::nullopt;
    identity.notes.push_back(
        port.serial ? "# Its serial number holds characters a rule cannot match safely, so the "
                      "rule matches"
                    : "# It has no serial number (its by-id name is its model's), so the rule "
                      "matches");
    identity.notes.push_back(
        "# the USB socket it is plugged in, and holds for the adapter only in that socket.");
  }
  if (port.multiInterface) {
    if (port.interfaceNumber) {
      const std::string number = LowerHex(*port.interfaceNumber, 2);
      identity.keys.push_back(Key("ENV{ID_USB_INTERFACE_NUM}", number));
      identity.tag += "-if" + number;
      identity.notes.push_back("# The adapter has several ports; this is the one on interface " +
                               number + ".");
    } else if (socket != Socket::kIdPath) {
      // Only ID_PATH, which ends in the interface, would tell this channel from the others.
      return std::nullopt;
    }
  }
  if (port.interfacePort) {
    // 60-serial.rules keeps the port number of a usb-serial port in .ID_PORT; ID_PATH and
    // the interface number are the same for every port of the interface.
    const std::string number = std::to_string(*port.interfacePort);
    identity.keys.push_back(Key("ENV{.ID_PORT}", number));
    identity.tag += "-port" + number;
    identity.notes.push_back("# Its interface has several ports; this is port " + number + ".");
  }
  return identity;
}

std::string DescribeAdapter(const PortMatch& port) {
  std::string adapter = port.product ? CommentText(*port.product) : "USB serial adapter";
  adapter += " (USB id " + LowerHex(*port.vendorId, 4) + ":" + LowerHex(*port.productId, 4) +
             "), " + CommentText(port.name) + " when this rule was written.";
  return adapter;
}

std::string JoinRule(const std::vector<std::string>& comments, const std::vector<std::string>& keys,
                     const std::string& action) {
  std::string rule;
  for (const std::string& line : comments) rule += line + "\n";
  rule += "SUBSYSTEM==\"tty\"";
  for (const std::string& key : keys) rule += ", " + key;
  return rule + ", " + action + "\n";
}

void AddCommands(UdevFix& fix, const PortMatch& port) {
  const std::string file = ShellQuote(fix.file);
  const std::string reload = "sudo udevadm control --reload";
  // An "add" event for the TTY itself runs the rules for it again, now with the new file.
  const std::string trigger =
      "sudo udevadm trigger --action=add " + ShellQuote(kTtyClassDir + port.name);
  fix.install = {
      "sudo tee " + file + " >/dev/null <<'" + kHereDocEnd + "'\n" + fix.rule + kHereDocEnd, reload,
      trigger};
  fix.undo = {"sudo rm " + file, reload, trigger};
}

std::string DefaultName(const PortMatch& port, const UsbIdentity& identity) {
  std::string name = port.product ? NamePart(*port.product, LetterCase::kLower) : "";
  if (name.empty()) {
    name = "usb_serial_" + LowerHex(*port.vendorId, 4) + "_" + LowerHex(*port.productId, 4);
  }
  return name + "-" + identity.tag;
}

}  // namespace

std::vector<UdevFix> FixesForListedPort(const PortMatch& port) {
  const std::optional<UsbIdentity> identity = IdentifyUsbPort(port);
  if (!identity) return {};
  const std::string name = DefaultName(port, *identity);
  UdevFix fix;
  fix.kind = UdevFix::Kind::kFixedName;
  fix.link = "/dev/" + name;
  fix.file = std::string(kRulesDir) + kFixedNamePrefix + name + kRuleSuffix;
  std::vector<std::string> comments = {
      "# Gives one USB serial adapter a fixed name in /dev, the one after SYMLINK+= below.",
      "# To choose another, change it there: letters, digits, '_' and '-' only.",
      "# The adapter: " + DescribeAdapter(port)};
  comments.insert(comments.end(), identity->notes.begin(), identity->notes.end());
  fix.rule = JoinRule(comments, identity->keys, "SYMLINK+=\"" + name + "\"");
  AddCommands(fix, port);
  return {fix};
}

std::optional<UdevFix> AccessFix(const PortMatch& port) {
  std::optional<UsbIdentity> identity = IdentifyUsbPort(port);
  // Off USB the kernel name is the match and part of the file's name: it must be both.
  const bool nameFits = IsUdevMatchSafe(port.name) && NamePart(port.name) == port.name;
  if (!identity && !nameFits) return std::nullopt;
  std::vector<std::string> comments = {
      "# Lets the person at this computer's desktop open " + CommentText(port.name) +
          " without the dialout group:",
      "# for a device with the \"uaccess\" tag, 73-seat-late.rules gives the user of the active",
      "# local session an entry in the node's access list, which logind moves on when the",
      "# session changes. So this file must sort after 60-serial.rules and before",
      "# 73-seat-late.rules.",
      "# Once the file is removed, the access stays until the device is plugged again or the",
      "# computer restarts."};
  UdevFix fix;
  fix.kind = UdevFix::Kind::kAccess;
  std::string name = port.name;
  if (identity) {
    name = DefaultName(port, *identity);
    comments.push_back("# The adapter: " + DescribeAdapter(port));
    comments.insert(comments.end(), identity->notes.begin(), identity->notes.end());
  } else {
    identity.emplace();
    identity->keys.push_back(Key("KERNEL", port.name));
  }
  fix.file = std::string(kRulesDir) + kAccessPrefix + name + kRuleSuffix;
  fix.rule = JoinRule(comments, identity->keys, "TAG+=\"uaccess\"");
  AddCommands(fix, port);
  return fix;
}

}  // namespace plovik
