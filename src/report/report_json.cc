/*
 * Turns a Report into a JSON document holding the arrays ports, unlisted and portless, in that
 * order, and writes it to a FILE. Raw device strings pass through PutText or PutTexts. These store
 * a repaired UTF-8 form under the key and, only when a repair was needed, the exact bytes in
 * lowercase hex under the key plus "_bytes". Absent optional values are left out rather than
 * written as null, and so is a holder's empty command. WriteReportJson dumps with ASCII escaping
 * and the strict handler, and reports success only when the write, the flush and the stream's
 * error check all pass.
 */
#include "report/report_json.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/utf8_text.h"

namespace plovik {
namespace {

// Fields keep the order they are written in, so the document reads like the text report.
using Json = nlohmann::ordered_json;

// Appended to a key for the raw form, so "product" gets "product_bytes".
constexpr std::string_view kBytesSuffix = "_bytes";
constexpr int kIndent = 2;

/// Strings arrive as raw bytes; the library takes only well-formed UTF-8, so anything else
/// goes in repaired, with its exact bytes beside it.
void PutText(Json& object, std::string_view key, std::string_view raw) {
  const std::string name(key);
  if (IsWellFormedUtf8(raw)) {
    object[name] = raw;
    return;
  }
  // The key holds readable repaired text; the suffixed key holds the raw bytes as lowercase hex,
  // so nothing is lost.
  object[name] = ReplaceIllFormedBytes(raw);
  object[name + std::string(kBytesSuffix)] = LowerHexBytes(raw);
}

void PutOptionalText(Json& object, std::string_view key, const std::optional<std::string>& raw) {
  if (raw) PutText(object, key, *raw);
}

/// An array of strings; when any of them is not well-formed, `<key>_bytes` holds the bytes
/// of every element, in the same order.
void PutTexts(Json& object, std::string_view key, const std::vector<std::string>& raw) {
  Json texts = Json::array();
  bool exact = true;
  for (const std::string& text : raw) {
    // Once one element fails, `exact` stays false; the loop still repairs every remaining element.
    exact = exact && IsWellFormedUtf8(text);
    texts.push_back(ReplaceIllFormedBytes(text));
  }
  const std::string name(key);
  object[name] = std::move(texts);
  if (exact) return;
  Json bytes = Json::array();
  // Bytes are written for every element, not only the bad ones, so index i of both arrays
  // describes the same string.
  for (const std::string& text : raw) bytes.push_back(LowerHexBytes(text));
  object[name + std::string(kBytesSuffix)] = std::move(bytes);
}

/// A USB id as lsusb writes it: four lowercase hexadecimal digits.
void PutUsbId(Json& object, std::string_view key, std::optional<uint16_t> id) {
  if (!id) return;
  // A uint16_t needs at most four hex digits plus the NUL, so eight bytes suffice. For example,
  // 0x403 is written "0403".
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04x", static_cast<unsigned>(*id));
  object[std::string(key)] = digits;
}

// kFixedName breaks out to the return after the switch. Any value the cases do not match also
// reads "fixed-name".
const char* FixKind(UdevFix::Kind kind) {
  switch (kind) {
    case UdevFix::Kind::kAccess:
      return "access";
    case UdevFix::Kind::kLatency:
      return "latency";
    case UdevFix::Kind::kModemManagerIgnore:
      return "modem-manager";
    case UdevFix::Kind::kFixedName:
      break;
  }
  return "fixed-name";
}

Json FixJson(const UdevFix& fix) {
  Json object = Json::object();
  const bool fixedName = fix.kind == UdevFix::Kind::kFixedName;
  object["kind"] = FixKind(fix.kind);
  // Only a fixed-name fix carries a link; other kinds write no "link" key.
  if (fixedName) PutText(object, "link", fix.link);
  PutText(object, "file", fix.file);
  PutText(object, "rule", fix.rule);
  PutTexts(object, "install", fix.install);
  PutTexts(object, "undo", fix.undo);
  return object;
}

Json FixesJson(const std::vector<UdevFix>& fixes) {
  Json array = Json::array();
  for (const UdevFix& fix : fixes) array.push_back(FixJson(fix));
  return array;
}

Json HoldersJson(const std::vector<PortHolder>& holders) {
  Json array = Json::array();
  for (const PortHolder& holder : holders) {
    Json object = Json::object();
    // The pid is widened to int64_t, so the number written does not depend on the width of pid_t.
    object["pid"] = static_cast<int64_t>(holder.pid);
    if (!holder.command.empty()) PutText(object, "command", holder.command);
    object["open"] = holder.open;
    object["locked"] = holder.locked;
    array.push_back(std::move(object));
  }
  return array;
}

Json FormerNamesJson(const std::vector<FormerNameReport>& names) {
  Json array = Json::array();
  for (const FormerNameReport& former : names) {
    Json object = Json::object();
    PutText(object, "name", former.name);
    PutOptionalText(object, "until", former.until);
    object["guessed"] = former.guessed;
    // Entries for a former name carry only pid and command; open and locked are written for
    // current holders alone.
    Json heldBy = Json::array();
    for (const PortHolder& holder : former.heldBy) {
      Json held = Json::object();
      held["pid"] = static_cast<int64_t>(holder.pid);
      if (!holder.command.empty()) PutText(held, "command", holder.command);
      heldBy.push_back(std::move(held));
    }
    object["held_by"] = std::move(heldBy);
    array.push_back(std::move(object));
  }
  return array;
}

Json ListedJson(const ListedPortReport& port) {
  Json object = Json::object();
  PutText(object, "name", port.name);
  PutText(object, "node", port.node);
  PutOptionalText(object, "driver", port.driver);
  PutOptionalText(object, "usb_interface", port.usbInterface);
  if (port.interfaceNumber) object["interface_number"] = *port.interfaceNumber;
  PutUsbId(object, "vendor_id", port.vendorId);
  PutUsbId(object, "product_id", port.productId);
  PutOptionalText(object, "product", port.product);
  PutOptionalText(object, "manufacturer", port.manufacturer);
  PutOptionalText(object, "serial", port.serial);
  PutOptionalText(object, "database_product", port.databaseProduct);
  PutOptionalText(object, "database_vendor", port.databaseVendor);
  PutTexts(object, "by_id", port.byId);
  PutTexts(object, "by_path", port.byPath);
  PutTexts(object, "aliases", port.aliases);
  object["by_id_shared"] = port.byIdShared;
  if (port.latencyTimerMs) object["latency_timer_ms"] = *port.latencyTimerMs;
  object["modem_manager"] = port.modemManager;
  PutText(object, "copies", port.copies);
  object["holders"] = HoldersJson(port.holders);
  object["former_names"] = FormerNamesJson(port.formerNames);
  PutTexts(object, "tooltip", port.lines);
  object["fixes"] = FixesJson(port.fixes);
  return object;
}

Json UnlistedJson(const UnlistedPortReport& port) {
  Json object = Json::object();
  PutText(object, "name", port.name);
  const bool denied = port.why == UnlistedPortReport::Why::kNoPermission;
  object["reason"] = denied ? "no-permission" : "no-hardware";
  PutOptionalText(object, "owner", port.owner);
  PutOptionalText(object, "group", port.group);
  // Mode is written as a string of four octal digits, so 0660 reads "0660" rather than the decimal
  // 432.
  if (port.mode) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04o", *port.mode);
    object["mode"] = digits;
  }
  PutText(object, "line", port.line);
  object["fixes"] = FixesJson(port.fixes);
  return object;
}

Json PortlessJson(const PortlessDeviceReport& device) {
  Json object = Json::object();
  PutTexts(object, "interfaces", device.interfaces);
  PutUsbId(object, "vendor_id", device.vendorId);
  PutUsbId(object, "product_id", device.productId);
  PutOptionalText(object, "product", device.product);
  PutText(object, "line", device.line);
  return object;
}

// ordered_json keeps the keys in insertion order, so ports, unlisted and portless appear as
// written here.
Json ReportJson(const Report& report) {
  Json ports = Json::array();
  for (const ListedPortReport& port : report.listed) ports.push_back(ListedJson(port));
  Json unlisted = Json::array();
  for (const UnlistedPortReport& port : report.unlisted) unlisted.push_back(UnlistedJson(port));
  Json portless = Json::array();
  for (const PortlessDeviceReport& device : report.portless) {
    portless.push_back(PortlessJson(device));
  }
  Json document = Json::object();
  document["ports"] = std::move(ports);
  document["unlisted"] = std::move(unlisted);
  document["portless"] = std::move(portless);
  return document;
}

}  // namespace

bool WriteReportJson(const Report& report, std::FILE* out) {
  // Every string was made well-formed above, so the strict handler never throws here;
  // ensure_ascii keeps bidirectional overrides and other invisible characters escaped.
  std::string text =
      ReportJson(report).dump(kIndent, ' ', /*ensure_ascii=*/true, Json::error_handler_t::strict);
  // The document ends with a line feed, like the text report's lines.
  text += '\n';
  // A short write counts as failure, as does a failed flush.
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const bool flushed = std::fflush(out) == 0;
  // ferror also catches an error left on the stream by any earlier write.
  return written && flushed && std::ferror(out) == 0;
}

}  // namespace plovik
