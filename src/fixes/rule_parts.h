#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fixes/udev_fix.h"

namespace plovik {

// The parts that every rule about one USB serial adapter is made of.

/// What tells one USB port apart from every other: the rule's match keys, the subsystem's
/// first, the comment lines that say how, and a short tag for names made from it.
struct UsbIdentity {
  std::vector<std::string> keys;
  std::vector<std::string> notes;
  std::string tag;
};

/// Which device's event a rule acts on: the port's TTY, which matches the USB device among
/// its parents (ATTRS, KERNELS) and may tell one channel of the adapter from the others; or
/// the USB device itself (ATTR, KERNEL), which stands for every channel of the adapter.
enum class RuleTarget { kTty, kUsbDevice };

/// The match keys of `port` for a rule on `target`: its USB ids and serial number, or the
/// socket it is plugged in where the serial number is missing or cannot be matched safely;
/// on a TTY also the interface or port number of one channel among several. nullopt for a
/// port that is not on USB or cannot be told apart from others of its model.
std::optional<UsbIdentity> IdentifyUsbPort(const PortMatch& port, RuleTarget target);

/// `key=="value"`; `value` must already be safe to match (`IsUdevMatchSafe`).
std::string MatchKey(const std::string& key, const std::string& value);

/// The adapter for a comment: its product string, its USB ids and the port's name now.
std::string DescribeAdapter(const PortMatch& port);

/// The name a rule file and a fixed name are made of: the product, else the USB ids, and
/// the identity's tag.
std::string DefaultName(const PortMatch& port, const UsbIdentity& identity);

/// A rule file: the comment lines, then one rule of `keys` and `action`.
std::string JoinRule(const std::vector<std::string>& comments, const std::vector<std::string>& keys,
                     const std::string& action);

/// Sets `fix.install` (write the file, reload the rules, replay an "add" event for the device
/// at `triggerPath`) and `fix.undo` (remove it, reload, replay again), for `fix.file` and
/// `fix.rule`.
void AddCommands(UdevFix& fix, const std::string& triggerPath);

}  // namespace plovik
