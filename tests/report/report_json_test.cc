/*
 * Checks WriteReportJson three ways. Raw device strings, from control characters to each kind of
 * ill-formed UTF-8, are planted in every text field. Each must read back either exactly, or as
 * U+FFFD substitutes plus a hex `_bytes` twin of the raw bytes. A full report must match a fixed
 * document key for key and in order. A write to a full device or a full nonblocking pipe must make
 * the writer return false.
 */
#include "report/report_json.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "os/unique_fd.h"
#include "report/report_json_support.h"

namespace plovik {
namespace {

using testing::FilePtr;
using testing::JsonText;
using testing::kPlain;
using testing::kPlainHex;
using testing::ReadBack;
using testing::ReportHolding;
using testing::WholeReport;
using Json = testing::Json;

// -- Strings as devices give them -------------------------------------------------------

struct Hostile {
  // One test case: `raw` goes into the report, and the label names it in failure traces.
  const char* label;
  std::string raw;
  std::string text;   ///< what the field must read back as
  const char* bytes;  ///< the `_bytes` field's value; nullptr: there must be none
};

// The replacement character U+FFFD, encoded in UTF-8.
const std::string kFffd = "\xEF\xBF\xBD";

// Well-formed strings, however odd, must survive unchanged with no `_bytes` field. In the
// ill-formed ones, each byte that cannot start or continue a valid sequence becomes its own
// U+FFFD. So a truncated two-byte prefix turns into two replacement characters, while a valid
// character next to a stray byte is kept. `bytes` is the whole raw string in lowercase hex, two
// digits per byte.
std::vector<Hostile> HostileStrings() {
  return {
      {"controls", "a\x01\x07\t\r\x1b[31mred\x7f", "a\x01\x07\t\r\x1b[31mred\x7f", nullptr},
      {"line feed and NUL", std::string("one\ntwo\0three", 13), std::string("one\ntwo\0three", 13),
       nullptr},
      {"quote and backslash", R"(say "hi" \ C:\dev\n)", R"(say "hi" \ C:\dev\n)", nullptr},
      {"markup", "<b>Scope</b> &amp; <i>", "<b>Scope</b> &amp; <i>", nullptr},
      {"right-to-left override",
       "abc\xE2\x80\xAE"
       "fed",
       "abc\xE2\x80\xAE"
       "fed",
       nullptr},
      {"letters beyond ASCII",
       "\xC3\x9C"
       "ber \xE6\x97\xA5 \xF0\x9F\x98\x80",
       "\xC3\x9C"
       "ber \xE6\x97\xA5 \xF0\x9F\x98\x80",
       nullptr},
      {"lone continuation byte", "a\x80z", "a" + kFffd + "z", "61807a"},
      {"overlong two-byte slash", "\xC0\xAF", kFffd + kFffd, "c0af"},
      {"overlong three-byte", "\xE0\x80\xAF", kFffd + kFffd + kFffd, "e080af"},
      {"truncated at the end", "ok\xE2\x82", "ok" + kFffd + kFffd, "6f6be282"},
      {"truncated before ASCII",
       "\xE2\x82"
       "A",
       kFffd + kFffd + "A", "e28241"},
      {"encoded surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd, "eda080"},
      {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80",
       kFffd + kFffd + kFffd + kFffd + kFffd + kFffd, "eda0bdedb880"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd, "f4908080"},
      {"bytes never in UTF-8", "\xFE\xFF", kFffd + kFffd, "feff"},
      {"valid around a stray byte", "\xC3\x9C\xFFx", "\xC3\x9C" + kFffd + "x", "c39cff78"},
  };
}

// The field must decode to h.text, and its `key_bytes` twin must appear exactly when the raw
// string was ill-formed. A failed ASSERT returns only from this helper, so the caller still checks
// later keys.
void ExpectText(const Json& object, const std::string& key, const Hostile& h) {
  SCOPED_TRACE(key);
  ASSERT_TRUE(object.contains(key));
  EXPECT_EQ(object.at(key).get<std::string>(), h.text);
  if (h.bytes == nullptr) {
    EXPECT_FALSE(object.contains(key + "_bytes"));
  } else {
    ASSERT_TRUE(object.contains(key + "_bytes"));
    EXPECT_EQ(object.at(key + "_bytes").get<std::string>(), h.bytes);
  }
}

// Arrays are compared whole, as [h.text, kPlain]. When the twin is present it covers every
// element, so the plain element must appear as kPlainHex rather than be skipped.
void ExpectTexts(const Json& object, const std::string& key, const Hostile& h) {
  SCOPED_TRACE(key);
  ASSERT_TRUE(object.contains(key));
  EXPECT_EQ(object.at(key), Json::array({h.text, kPlain}));
  if (h.bytes == nullptr) {
    EXPECT_FALSE(object.contains(key + "_bytes"));
  } else {
    ASSERT_TRUE(object.contains(key + "_bytes"));
    EXPECT_EQ(object.at(key + "_bytes"), Json::array({h.bytes, kPlainHex}));
  }
}

void ExpectFix(const Json& fix, const Hostile& h) {
  // Fix objects are checked the same way under listed ports and under unlisted entries.
  for (const char* key : {"file", "rule"}) ExpectText(fix, key, h);
  for (const char* key : {"install", "undo"}) ExpectTexts(fix, key, h);
}

TEST(ReportJson, DeviceStringsReadBackExactlyOrWithTheirBytes) {
  // Each hostile string goes through every text field at once. A field the writer forgets to
  // escape or pair with `_bytes` fails under the trace of the string's label and the key.
  for (const Hostile& h : HostileStrings()) {
    SCOPED_TRACE(h.label);
    const Json doc = ReadBack(JsonText(ReportHolding(h.raw)));
    const Json& port = doc.at("ports").at(0);
    for (const char* key : {"name", "node", "driver", "usb_interface", "product", "manufacturer",
                            "serial", "database_product", "database_vendor", "copies"}) {
      ExpectText(port, key, h);
    }
    // "tooltip" is the JSON name of the port's `lines`.
    for (const char* key : {"by_id", "by_path", "aliases", "tooltip"}) ExpectTexts(port, key, h);
    ExpectText(port.at("holders").at(0), "command", h);
    // The link is checked here for the port's fix only; ExpectFix covers file, rule, install and
    // undo.
    ExpectText(port.at("fixes").at(0), "link", h);
    ExpectFix(port.at("fixes").at(0), h);
    const Json& unlisted = doc.at("unlisted").at(0);
    for (const char* key : {"name", "owner", "group", "line"}) ExpectText(unlisted, key, h);
    ExpectFix(unlisted.at("fixes").at(0), h);
    const Json& portless = doc.at("portless").at(0);
    for (const char* key : {"product", "line"}) ExpectText(portless, key, h);
    ExpectTexts(portless, "interfaces", h);
  }
}

// -- The document's shape ----------------------------------------------------------------

// Every field in its place and of its type; facts the report lacks are left out.
constexpr const char* kWholeReport = R"({
  "ports": [
    {"name": "ttyUSB0", "node": "/dev/ttyUSB0", "driver": "ftdi_sio",
     "usb_interface": "1-4:1.0", "interface_number": 0, "vendor_id": "0403",
     "product_id": "6001", "product": "USB Serial", "manufacturer": "FTDI", "serial": "A10K",
     "database_product": "FT232 Serial (UART) IC",
     "database_vendor": "Future Technology Devices International, Ltd",
     "by_id": ["/dev/serial/by-id/usb-Example-if00-port0"],
     "by_path": ["/dev/serial/by-path/pci-0000:00:14.0-usb-0:4:1.0-port0"],
     "aliases": ["/dev/gps"], "by_id_shared": false, "latency_timer_ms": 16,
     "modem_manager": true, "copies": "/dev/serial/by-id/usb-Example-if00-port0",
     "holders": [{"pid": 4242, "command": "picocom", "open": true, "locked": true},
                 {"pid": 4243, "open": false, "locked": true}],
     "former_names": [{"name": "ttyUSB1", "until": "10:42", "guessed": false,
                       "held_by": [{"pid": 4242, "command": "picocom"}]},
                      {"name": "ttyUSB2", "guessed": true, "held_by": [{"pid": 4243}]}],
     "tooltip": ["Plovik Test Board", "by-id: usb-Example-if00-port0"],
     "fixes": [{"kind": "fixed-name", "link": "/dev/board",
                "file": "/etc/udev/rules.d/99-board.rules",
                "rule": "SUBSYSTEM==\"tty\", SYMLINK+=\"board\"\n",
                "install": ["sudo tee /etc/udev/rules.d/99-board.rules",
                            "sudo udevadm control --reload"],
                "undo": ["sudo rm /etc/udev/rules.d/99-board.rules"]},
               {"kind": "latency", "file": "/etc/udev/rules.d/99-fast.rules",
                "rule": "ATTR{device/latency_timer}=\"1\"\n", "install": ["sudo tee"],
                "undo": ["sudo rm"]},
               {"kind": "modem-manager", "file": "/etc/udev/rules.d/76-mm.rules",
                "rule": "ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n", "install": ["sudo tee"],
                "undo": ["sudo rm"]}]},
    {"name": "ttyS0", "node": "/dev/ttyS0", "driver": "serial8250", "by_id": [],
     "by_path": [], "aliases": [], "by_id_shared": false, "modem_manager": false,
     "copies": "", "holders": [], "former_names": [],
     "tooltip": ["serial8250"], "fixes": []}
  ],
  "unlisted": [
    {"name": "ttyACM0", "reason": "no-permission", "owner": "root", "group": "dialout",
     "mode": "0660", "line": "ttyACM0: no read and write permission",
     "fixes": [{"kind": "access", "file": "/etc/udev/rules.d/70-acm.rules",
                "rule": "TAG+=\"uaccess\"\n", "install": ["sudo tee"], "undo": ["sudo rm"]}]},
    {"name": "ttyS3", "reason": "no-hardware", "line": "ttyS3: no hardware", "fixes": []}
  ],
  "portless": [
    {"interfaces": ["1-6:1.0", "1-6:1.1"], "vendor_id": "0403", "product_id": "0000",
     "line": "1-6:1.0: FTDI chip without a driver"}
  ]
})";

TEST(ReportJson, WholeReportHasItsFieldsInOrder) {
  // ordered_json compares objects key by key in order, so this also fixes the field order.
  EXPECT_EQ(ReadBack(JsonText(WholeReport())), Json::parse(kWholeReport));
}

TEST(ReportJson, EmptyReportKeepsItsThreeArrays) {
  // An empty report still writes all three keys, as empty arrays in the same order.
  EXPECT_EQ(ReadBack(JsonText(Report{})),
            Json::parse(R"({"ports": [], "unlisted": [], "portless": []})"));
}

// -- Write failures ----------------------------------------------------------------------

TEST(ReportJson, FullDeviceGivesFalse) {
  // Every write to /dev/full fails with no space left. WriteReportJson must turn that into false
  // and not lose it in stdio's buffer.
  FilePtr out(std::fopen("/dev/full", "w"));
  ASSERT_TRUE(out);
  EXPECT_FALSE(WriteReportJson(WholeReport(), out.get()));
}

TEST(ReportJson, FullPipeGivesFalse) {
  int fds[2];
  // O_NONBLOCK makes writes to the full pipe fail with EAGAIN instead of blocking the test
  // forever.
  ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  // The read end stays open so that writes fail with EAGAIN and not with EPIPE and SIGPIPE.
  const UniqueFd readEnd(fds[0]);
  // Fill the pipe: page-sized writes first, then single bytes for what is left.
  const std::string page(4096, 'x');
  // A page-sized write fails once less than a page is free. The single-byte loop then fills the
  // rest, so not even one more byte fits.
  while (write(fds[1], page.data(), page.size()) > 0) {
  }
  while (write(fds[1], "x", 1) > 0) {
  }
  // errno from the last failed write shows that the loops stopped on a full pipe and not on some
  // other error.
  ASSERT_EQ(errno, EAGAIN);
  // fdopen takes over the write end, so FilePtr closes it; readEnd closes the other end.
  FilePtr out(fdopen(fds[1], "w"));
  ASSERT_TRUE(out);
  EXPECT_FALSE(WriteReportJson(WholeReport(), out.get()));
}

}  // namespace
}  // namespace plovik
