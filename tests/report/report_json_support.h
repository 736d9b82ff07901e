/*
 * Builds reports for the JSON writer's tests and turns the writer's output into a parsed document.
 * JsonText runs WriteReportJson into an in-memory stream and returns its bytes. ReadBack requires
 * those bytes to end in a newline and to be pure ASCII, then parses them as ordered JSON so tests
 * compare field order too. ReportHolding puts one string into every text field of one entry of
 * each kind, for the escaping tests. WholeReport sets every optional fact on one port and leaves
 * them unset on other entries, for the shape tests.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "report/report_json.h"

namespace plovik::testing {

using Json = nlohmann::ordered_json;
/// Closes a stream (a function object: a pointer to fclose would carry its attributes
/// into the template argument, which GCC 14 warns of).
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, CloseFile>;

/// What WriteReportJson writes for `report`, caught in memory.
inline std::string JsonText(const Report& report) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::string text;
  {
    // If the stream cannot be opened, the test is marked failed but goes on. The empty text
    // returned here then fails ReadBack's checks instead of being parsed as a document.
    FilePtr out(open_memstream(&buffer, &size));
    if (!out) {
      ADD_FAILURE() << "open_memstream failed";
      return text;
    }
    EXPECT_TRUE(WriteReportJson(report, out.get()));
  }  // closing the stream makes `buffer` final
  // open_memstream allocates the buffer with malloc, so it is released through std::free. Taking
  // ownership before assign also frees it if assign throws.
  const std::unique_ptr<char, decltype(&std::free)> owned(buffer, &std::free);
  text.assign(buffer, size);
  return text;
}

/// The document read back with the same library, which refuses anything that is not one
/// well-formed JSON value in well-formed UTF-8.
inline Json ReadBack(const std::string& text) {
  // The writer must end its document with a newline and escape everything beyond ASCII. Any byte
  // 0x80 or above means a raw device or UTF-8 byte got through unescaped.
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  for (const char c : text) {
    EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "non-ASCII byte in the output";
  }
  // parse throws on malformed input, and gtest reports the exception as a failure of the calling
  // test.
  return Json::parse(text);
}

// Every array ReportHolding builds has kPlain as its second element. Tests expect it back
// unchanged, and expect kPlainHex in the same position of the `_bytes` twin whenever the first
// element needs one.
constexpr const char* kPlain = "plain";
constexpr const char* kPlainHex = "706c61696e";

inline UdevFix FixHolding(const std::string& s, UdevFix::Kind kind) {
  // Aggregate order is kind, link, file, rule, install, undo. The three text fields hold `s`, and
  // both command lists hold `s` followed by kPlain.
  return UdevFix{kind, s, s, s, {s, kPlain}, {s, kPlain}};
}

/// A report with `s` in every string it holds; arrays get `s` and then a plain string.
inline Report ReportHolding(const std::string& s) {
  const std::vector<std::string> two = {s, kPlain};
  Report report;
  ListedPortReport& port = report.listed.emplace_back();
  // Chained assignment gives both fields the same string.
  port.name = port.node = s;
  port.lines = two;
  port.driver = port.usbInterface = port.product = port.manufacturer = port.serial = s;
  port.databaseProduct = port.databaseVendor = s;
  port.byId = port.byPath = port.aliases = two;
  port.copies = s;
  // A PortHolder is pid, command, open, locked. Only its command is checked by the escaping test.
  port.holders = {PortHolder{42, s, true, false}};
  // A FormerNameReport is name, until, guessed and the holders it was held by.
  port.formerNames = {FormerNameReport{s, s, false, {PortHolder{42, s, true, false}}}};
  port.fixes = {FixHolding(s, UdevFix::Kind::kFixedName)};
  UnlistedPortReport& unlisted = report.unlisted.emplace_back();
  unlisted.why = UnlistedPortReport::Why::kNoPermission;
  unlisted.name = unlisted.line = s;
  unlisted.owner = unlisted.group = s;
  unlisted.fixes = {FixHolding(s, UdevFix::Kind::kAccess)};
  PortlessDeviceReport& portless = report.portless.emplace_back();
  portless.interfaces = two;
  portless.product = s;
  portless.line = s;
  return report;
}

/// A report with every kind of entry, every fact of a listed port, and entries that lack
/// the facts that may be missing.
inline Report WholeReport() {
  Report report;
  ListedPortReport adapter;
  adapter.name = "ttyUSB0";
  adapter.node = "/dev/ttyUSB0";
  adapter.lines = {"Plovik Test Board", "by-id: usb-Example-if00-port0"};
  adapter.driver = "ftdi_sio";
  adapter.usbInterface = "1-4:1.0";
  adapter.interfaceNumber = 0;
  adapter.vendorId = 0x0403;
  adapter.productId = 0x6001;
  adapter.product = "USB Serial";
  adapter.manufacturer = "FTDI";
  adapter.serial = "A10K";
  adapter.databaseProduct = "FT232 Serial (UART) IC";
  adapter.databaseVendor = "Future Technology Devices International, Ltd";
  adapter.byId = {"/dev/serial/by-id/usb-Example-if00-port0"};
  adapter.byPath = {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:4:1.0-port0"};
  adapter.aliases = {"/dev/gps"};
  adapter.copies = "/dev/serial/by-id/usb-Example-if00-port0";
  // The second holder has an empty command, which the expected document shows as a holder with no
  // command key.
  adapter.holders = {{4242, "picocom", true, true}, {4243, "", false, true}};
  adapter.formerNames = {{"ttyUSB1", "10:42", false, {{4242, "picocom", true, false}}},
                         {"ttyUSB2", std::nullopt, true, {{4243, "", false, true}}}};
  adapter.latencyTimerMs = 16;
  adapter.modemManager = true;
  adapter.fixes = {{UdevFix::Kind::kFixedName,
                    "/dev/board",
                    "/etc/udev/rules.d/99-board.rules",
                    "SUBSYSTEM==\"tty\", SYMLINK+=\"board\"\n",
                    {"sudo tee /etc/udev/rules.d/99-board.rules", "sudo udevadm control --reload"},
                    {"sudo rm /etc/udev/rules.d/99-board.rules"}},
                   {UdevFix::Kind::kLatency,
                    "",
                    "/etc/udev/rules.d/99-fast.rules",
                    "ATTR{device/latency_timer}=\"1\"\n",
                    {"sudo tee"},
                    {"sudo rm"}},
                   {UdevFix::Kind::kModemManagerIgnore,
                    "",
                    "/etc/udev/rules.d/76-mm.rules",
                    "ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n",
                    {"sudo tee"},
                    {"sudo rm"}}};
  report.listed.push_back(adapter);
  // This port sets only name, node, lines and driver. It checks which keys an entry without USB
  // facts, holders or fixes still writes, such as its empty arrays and an empty copies string.
  ListedPortReport uart;
  uart.name = "ttyS0";
  uart.node = "/dev/ttyS0";
  uart.lines = {"serial8250"};
  uart.driver = "serial8250";
  report.listed.push_back(uart);
  UnlistedPortReport denied;
  denied.name = "ttyACM0";
  denied.line = "ttyACM0: no read and write permission";
  denied.why = UnlistedPortReport::Why::kNoPermission;
  denied.owner = "root";
  denied.group = "dialout";
  // Octal literal; the expected document renders it as the string "0660".
  denied.mode = 0660;
  denied.fixes = {{UdevFix::Kind::kAccess,
                   "",
                   "/etc/udev/rules.d/70-acm.rules",
                   "TAG+=\"uaccess\"\n",
                   {"sudo tee"},
                   {"sudo rm"}}};
  report.unlisted.push_back(denied);
  // This entry keeps the default why, which the expected document reads as no-hardware. Owner,
  // group and mode are then absent.
  UnlistedPortReport absent;
  absent.name = "ttyS3";
  absent.line = "ttyS3: no hardware";
  report.unlisted.push_back(absent);
  PortlessDeviceReport erased;
  erased.line = "1-6:1.0: FTDI chip without a driver";
  erased.interfaces = {"1-6:1.0", "1-6:1.1"};
  erased.vendorId = 0x0403;
  // A zero product id is still written as "0000", so zero is not treated as a missing fact.
  erased.productId = 0x0000;
  report.portless.push_back(erased);
  return report;
}

}  // namespace plovik::testing
