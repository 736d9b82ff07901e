/*
 * Builds the udev fixes offered for one serial port. Each fix starts from IdentifyUsbPort on the
 * port's TTY and makes its file name with DefaultName. JoinRule puts explanatory comments and the
 * identity's notes before the match keys. AddCommands then adds commands that replay an "add"
 * event on the port's TTY class directory. FixesForListedPort appends the latency and ModemManager
 * fixes after the fixed-name rule, and each of those checks its own conditions.
 */
#include "fixes/udev_rules.h"

#include <string>

#include "fixes/fix_constants.h"
#include "fixes/rule_parts.h"
#include "fixes/rule_text.h"
#include "fixes/usb_device_rules.h"

namespace plovik {

std::vector<UdevFix> FixesForListedPort(const PortMatch& port) {
  std::vector<UdevFix> fixes;
  // A port with no TTY identity gets no fixed name, yet the ModemManager fix matches on the USB
  // device and may still apply, for example to a multi-interface adapter with neither an interface
  // number nor ID_PATH.
  if (const std::optional<UsbIdentity> identity = IdentifyUsbPort(port, RuleTarget::kTty)) {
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
    AddCommands(fix, kTtyClassDir + port.name);
    fixes.push_back(std::move(fix));
  }
  if (auto fix = LatencyFix(port)) fixes.push_back(std::move(*fix));
  if (auto fix = ModemManagerIgnoreFix(port)) fixes.push_back(std::move(*fix));
  return fixes;
}

std::optional<UdevFix> AccessFix(const PortMatch& port) {
  std::optional<UsbIdentity> identity = IdentifyUsbPort(port, RuleTarget::kTty);
  // Off USB the kernel name is the match and part of the file's name: it must be both.
  const bool nameFits = IsUdevMatchSafe(port.name) && NamePart(port.name) == port.name;
  // Either is enough: a USB identity brings its own keys and name, so the kernel name matters only
  // for the fallback.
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
    // Fallback keys are the subsystem and the kernel name, for example KERNEL=="ttyS0", and the
    // file is named after the port itself.
    identity.emplace();
    identity->keys = {MatchKey("SUBSYSTEM", "tty"), MatchKey("KERNEL", port.name)};
  }
  fix.file = std::string(kRulesDir) + kAccessPrefix + name + kRuleSuffix;
  fix.rule = JoinRule(comments, identity->keys, "TAG+=\"uaccess\"");
  AddCommands(fix, kTtyClassDir + port.name);
  return fix;
}

}  // namespace plovik
