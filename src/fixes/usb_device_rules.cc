/*
 * Builds two fixes that change how an adapter is handled: one sets an FTDI port's latency timer on
 * its TTY, the other marks the whole USB device for ModemManager to ignore. Both check port state
 * read earlier and take match keys from IdentifyUsbPort. Each makes its file name from DefaultName
 * between a prefix and a suffix and gets its commands from AddCommands.
 */
#include "fixes/usb_device_rules.h"

#include <string>
#include <vector>

#include "fixes/fix_constants.h"
#include "fixes/rule_parts.h"
#include "fixes/rule_text.h"
#include "os/paths.h"

namespace plovik {

std::optional<UdevFix> LatencyFix(const PortMatch& port) {
  // A timer that is absent, or already at or below the target, yields no rule.
  if (!port.latencyTimerMs || *port.latencyTimerMs <= kLowLatencyMs) return std::nullopt;
  const std::optional<UsbIdentity> identity = IdentifyUsbPort(port, RuleTarget::kTty);
  if (!identity) return std::nullopt;
  const std::string name = DefaultName(port, *identity);
  const std::string low = std::to_string(kLowLatencyMs);
  const std::string now = std::to_string(*port.latencyTimerMs);
  std::vector<std::string> comments = {
      "# Sets the latency timer of one FTDI serial port to " + low + " ms (it was " + now +
          " ms): the chip then",
      "# sends a part-filled packet of received bytes after " + low +
          " ms instead of waiting longer, which",
      "# speeds up every short answer of a device at the cost of more USB traffic.",
      "# The adapter: " + DescribeAdapter(port)};
  comments.insert(comments.end(), identity->notes.begin(), identity->notes.end());
  UdevFix fix;
  fix.kind = UdevFix::Kind::kLatency;
  fix.file = std::string(kRulesDir) + kLatencyPrefix + name + kLatencySuffix + kRuleSuffix;
  fix.rule = JoinRule(comments, identity->keys,
                      "ATTR{" + std::string(kLatencyAttribute) + "}=\"" + low + "\"");
  // AddCommands sets undo to remove, reload and trigger; the next statement replaces that last
  // trigger step with a write of the timer value read earlier to the port's sysfs attribute.
  AddCommands(fix, kTtyClassDir + port.name);
  // Replaying the port's events after the file is gone leaves the timer as it is: write
  // back the value it had.
  fix.undo.back() = "echo " + now + " | sudo tee " +
                    ShellQuote(kTtyClassDir + port.name + "/" + kLatencyAttribute) + " >/dev/null";
  return fix;
}

std::optional<UdevFix> ModemManagerIgnoreFix(const PortMatch& port) {
  if (!port.modemManagerUses || !port.usbDevice) return std::nullopt;
  // This target matches with ATTR and KERNEL and adds no channel keys, so one rule covers every
  // port of the adapter.
  const std::optional<UsbIdentity> identity = IdentifyUsbPort(port, RuleTarget::kUsbDevice);
  if (!identity) return std::nullopt;
  const std::string name = DefaultName(port, *identity);
  std::vector<std::string> comments = {
      "# Tells ModemManager to leave one USB device alone, every port of it: it took " +
          CommentText(port.name) + " for a",
      "# modem's port. The property is set on the USB device before ModemManager's own",
      "# 80-mm-candidate.rules read it, so this file must sort before those.",
      "# ModemManager lets go of a port it holds already when the device is plugged again or",
      "# ModemManager restarts.",
      "# The adapter: " + DescribeAdapter(port)};
  comments.insert(comments.end(), identity->notes.begin(), identity->notes.end());
  UdevFix fix;
  fix.kind = UdevFix::Kind::kModemManagerIgnore;
  fix.file =
      std::string(kRulesDir) + kModemManagerPrefix + name + kModemManagerSuffix + kRuleSuffix;
  fix.rule = JoinRule(comments, identity->keys, "ENV{ID_MM_DEVICE_IGNORE}=\"1\"");
  // The event is replayed on the USB device, which is the device this rule matches, not on the
  // TTY.
  AddCommands(fix, kUsbDevicesDir + BaseName(*port.usbDevice));
  return fix;
}

}  // namespace plovik
