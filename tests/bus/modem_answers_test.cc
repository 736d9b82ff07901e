/*
 * Checks that ModemPortTable records, for each port name, the port's type, whether it is its
 * modem's primary port, and its modem's device. The table is filled from D-Bus answers given as
 * GVariant text: a full managed-objects answer, interfaces added or removed, and changed
 * properties. Each test parses that text with Parse, applies it with one of the Apply functions,
 * then asks the table through UseOf and Find. A full answer replaces the whole table, while the
 * other three kinds of answer change one object. An answer or property of an unexpected GVariant
 * type leaves the table as it was.
 */
#include "bus/modem_answers.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "os/glib_owner.h"

namespace plovik {
namespace {

/// A GVariant from its text form; the test fails on text GLib cannot parse.
VariantOwner Parse(const std::string& text) {
  GError* error = nullptr;
  VariantOwner value(g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, &error));
  // ErrorOwner takes the GError so it is freed on both paths; GLib fills it in only when parsing
  // fails, which is the only time its message is read.
  ErrorOwner failure(error);
  if (!value) ADD_FAILURE() << text << ": " << failure.get()->message;
  return value;
}

const std::string kModem0 = "/org/freedesktop/ModemManager1/Modem/0";
const std::string kModem1 = "/org/freedesktop/ModemManager1/Modem/1";
// It is kept in quotes because it is spliced into GVariant text as a string key, not as a path.
const std::string kModemInterface = "'org.freedesktop.ModemManager1.Modem'";
const std::string kDevice0 = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3";

// Two modems between which every port type shows, and a SIM, which is no modem.
const std::string kTwoModems =
    "({objectpath '" + kModem0 + "': {" + kModemInterface +
    ": {'Manufacturer': <'Quectel'>,"
    "   'Ports': <[('ttyUSB2', uint32 3), ('ttyUSB3', 4), ('ttyUSB1', 5), ('cdc-wdm0', 6),"
    "              ('wwan0', 2)]>,"
    "   'PrimaryPort': <'cdc-wdm0'>, 'Device': <'" +
    kDevice0 +
    "'>},"
    "  'org.freedesktop.ModemManager1.Modem.Simple': @a{sv} {}},"
    " objectpath '" +
    kModem1 + "': {" + kModemInterface +
    ": {'Ports': <[('ttyACM0', uint32 3), ('ttyACM1', 1), ('ttyACM2', 9), ('cdc-wdm1', 7),"
    "              ('ttyACM3', 8), ('ttyACM4', 10), ('ttyACM5', 42)]>,"
    "   'PrimaryPort': <'ttyACM0'>}},"
    " objectpath '/org/freedesktop/ModemManager1/SIM/0':"
    "   {'org.freedesktop.ModemManager1.Sim': {'PrimaryPort': <'ttyS0'>,"
    "     'Ports': <[('ttyS0', uint32 3)]>}}},)";

// One expected answer of UseOf for a port name; a type of nullopt means UseOf must return nothing
// at all.
struct UseCase {
  const char* port;
  std::optional<ModemPortType> type;  ///< nullopt: no modem uses it
  bool primary = false;
  std::string device;
};

// Lets gtest name each instance's parameter by its port instead of dumping the struct's bytes.
void PrintTo(const UseCase& c, std::ostream* out) { *out << c.port; }

// The numbers in kTwoModems map to types as follows: 1 unknown, 2 net, 3 AT, 4 QCDM, 5 GPS, 6 QMI,
// 7 MBIM, 8 audio, 9 ignored, 10 XMM RPC; 42 is kept as the number it is. Modem 0 gives its ports
// kDevice0 through its Device property; modem 1 has none, so its ports' device is empty.
const UseCase kTwoModemsUses[] = {
    {"ttyUSB2", ModemPortType::kAt, false, kDevice0},
    {"ttyUSB3", ModemPortType::kQcdm, false, kDevice0},
    {"ttyUSB1", ModemPortType::kGps, false, kDevice0},
    {"cdc-wdm0", ModemPortType::kQmi, true, kDevice0},
    {"wwan0", ModemPortType::kNet, false, kDevice0},
    {"ttyACM0", ModemPortType::kAt, true, ""},
    {"ttyACM1", ModemPortType::kUnknown, false, ""},
    {"ttyACM2", ModemPortType::kIgnored, false, ""},
    {"cdc-wdm1", ModemPortType::kMbim, false, ""},
    {"ttyACM3", ModemPortType::kAudio, false, ""},
    {"ttyACM4", ModemPortType::kXmmRpc, false, ""},
    {"ttyACM5", static_cast<ModemPortType>(42), false, ""},
    // The SIM's ports are no modem's; names match whole and with their case.
    {"ttyS0", std::nullopt, false, ""},
    {"ttyUSB", std::nullopt, false, ""},
    {"ttyusb2", std::nullopt, false, ""},
    {"ttyACM10", std::nullopt, false, ""},
};

void ExpectUse(const ModemPortTable& table, const UseCase& c) {
  const std::optional<ModemPortUse> use = table.UseOf(c.port);
  // An ASSERT in a void helper returns only from the helper, so the field checks below run only
  // when presence matched.
  ASSERT_EQ(use.has_value(), c.type.has_value()) << c.port;
  if (!use) return;
  EXPECT_EQ(use->type, *c.type) << c.port;
  EXPECT_EQ(use->primary, c.primary) << c.port;
  EXPECT_EQ(use->device, c.device) << c.port;
}

class TwoModemsUses : public ::testing::TestWithParam<UseCase> {};

TEST_P(TwoModemsUses, ManagedObjectsNameEachPortsUse) {
  // Each parameter builds a fresh table from the whole answer, so no case depends on another.
  ModemPortTable table;
  ApplyManagedObjects(Parse(kTwoModems).get(), table);
  ExpectUse(table, GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryPortType, TwoModemsUses, ::testing::ValuesIn(kTwoModemsUses));

/// A table holding the two modems.
ModemPortTable TwoModems() {
  ModemPortTable table;
  ApplyManagedObjects(Parse(kTwoModems).get(), table);
  // These checks show that the fixture loaded, so that a later "no use" result means the answer
  // under test removed the port.
  EXPECT_TRUE(table.UseOf("ttyUSB2"));
  EXPECT_TRUE(table.UseOf("ttyACM0"));
  return table;
}

TEST(ManagedObjects, AnAnswerReplacesEverythingKnownBefore) {
  ModemPortTable table = TwoModems();
  // This answer names a different modem only, so modems 0 and 1 must vanish rather than be merged
  // with it.
  ApplyManagedObjects(Parse("({objectpath '/org/freedesktop/ModemManager1/Modem/7': {" +
                            kModemInterface + ": {'Ports': <[('ttyUSB9', uint32 3)]>}}},)")
                          .get(),
                      table);
  EXPECT_FALSE(table.UseOf("ttyUSB2"));
  EXPECT_FALSE(table.UseOf("ttyACM0"));
  EXPECT_TRUE(table.UseOf("ttyUSB9"));

  // An empty dictionary needs its type spelled out in GVariant text, or it could not be parsed.
  ApplyManagedObjects(Parse("(@a{oa{sa{sv}}} {},)").get(), table);
  EXPECT_TRUE(table.Empty()) << "no modems left";
}

TEST(ManagedObjects, AnAnswerOfAnotherTypeChangesNothing) {
  // These are, in order: a tuple holding a string, a bare dictionary not wrapped in a tuple, and a
  // tuple whose dictionary has the wrong value type.
  for (const char* text : {"('no modems',)", "@a{oa{sa{sv}}} {}", "(@a{sa{sv}} {},)"}) {
    ModemPortTable table = TwoModems();
    ApplyManagedObjects(Parse(text).get(), table);
    EXPECT_TRUE(table.UseOf("ttyUSB2")) << text;
  }
  ModemPortTable table = TwoModems();
  // A null answer is treated the same way: it changes nothing.
  ApplyManagedObjects(nullptr, table);
  EXPECT_TRUE(table.UseOf("ttyUSB2"));
}

TEST(ManagedObjects, APropertyOfAnotherTypeIsNotSaid) {
  ModemPortTable table;
  // Ports is a list of bare names instead of (name, type) pairs, PrimaryPort is a number, and
  // Device is an object path, so each of the three is ignored.
  ApplyManagedObjects(Parse("({objectpath '" + kModem0 + "': {" + kModemInterface +
                            ": {'Ports': <['ttyUSB0']>, 'PrimaryPort': <uint32 3>,"
                            "   'Device': <objectpath '/x'>}}},)")
                          .get(),
                      table);
  ASSERT_NE(table.Find(kModem0), nullptr) << "still a modem";
  // The object still counts as a modem because it carries the modem interface, but with default
  // facts.
  EXPECT_EQ(*table.Find(kModem0), ModemFacts{});
  EXPECT_FALSE(table.UseOf("ttyUSB0"));
}

TEST(InterfacesAdded, AModemComesWithItsModemInterfaceOnly) {
  ModemPortTable table = TwoModems();
  // Adding a modem keeps the ones already known, as the check on ttyUSB2 below shows.
  ApplyInterfacesAdded(
      Parse("(objectpath '/org/freedesktop/ModemManager1/Modem/2', {" + kModemInterface +
            ": {'Ports': <[('ttyACM7', uint32 3)]>, 'PrimaryPort': <'ttyACM7'>}})")
          .get(),
      table);
  ExpectUse(table, {"ttyACM7", ModemPortType::kAt, true, ""});
  ExpectUse(table, {"ttyUSB2", ModemPortType::kAt, false, kDevice0});

  ApplyInterfacesAdded(
      Parse("(objectpath '/org/freedesktop/ModemManager1/Modem/3',"
            " {'org.freedesktop.ModemManager1.Modem.Simple': {'Ports': <[('ttyACM8', uint32 "
            "3)]>}})")
          .get(),
      table);
  EXPECT_FALSE(table.UseOf("ttyACM8"));
  // No entry is created for an object that lacks the modem interface, even though it has a Ports
  // property.
  EXPECT_EQ(table.Find("/org/freedesktop/ModemManager1/Modem/3"), nullptr);
}

TEST(InterfacesRemoved, AModemGoesWithItsModemInterface) {
  ModemPortTable table = TwoModems();
  // Removing only another interface keeps the modem.
  ApplyInterfacesRemoved(
      Parse("(objectpath '" + kModem0 + "', ['org.freedesktop.ModemManager1.Modem.Simple'])").get(),
      table);
  EXPECT_TRUE(table.UseOf("ttyUSB2")) << "the modem interface stays";

  ApplyInterfacesRemoved(
      Parse("(objectpath '" + kModem0 + "', ['org.freedesktop.ModemManager1.Modem.Simple', " +
            kModemInterface + "])")
          .get(),
      table);
  for (const char* port : {"ttyUSB2", "ttyUSB3", "ttyUSB1", "cdc-wdm0", "wwan0"}) {
    EXPECT_FALSE(table.UseOf(port)) << port;
  }
  // Modem 1 is untouched when modem 0 goes.
  ExpectUse(table, {"ttyACM0", ModemPortType::kAt, true, ""});

  // An unknown object, or parameters of another type, change nothing.
  ApplyInterfacesRemoved(Parse("(objectpath '/x', [" + kModemInterface + "])").get(), table);
  // Here the path is a string rather than an object path, so the parameters have another type and
  // are ignored.
  ApplyInterfacesRemoved(Parse("('" + kModem1 + "', [" + kModemInterface + "])").get(), table);
  EXPECT_TRUE(table.UseOf("ttyACM0"));
}

TEST(PropertiesChanged, ChangedPropertiesTakeTheirNewValues) {
  ModemPortTable table = TwoModems();
  // Ports is replaced as a whole list, not merged, so ttyUSB2 goes; SignalQuality is a property
  // the table ignores, and Device and PrimaryPort keep their old values.
  ApplyPropertiesChanged(kModem0.c_str(),
                         Parse("(" + kModemInterface +
                               ", {'Ports': <[('ttyUSB5', uint32 3), ('cdc-wdm0', 6)]>,"
                               "   'SignalQuality': <(uint32 70, true)>}, @as [])")
                             .get(),
                         table);
  EXPECT_FALSE(table.UseOf("ttyUSB2"));
  ExpectUse(table, {"ttyUSB5", ModemPortType::kAt, false, kDevice0});
  ExpectUse(table, {"cdc-wdm0", ModemPortType::kQmi, true, kDevice0});

  ApplyPropertiesChanged(
      kModem0.c_str(),
      Parse("(" + kModemInterface + ", {'PrimaryPort': <'ttyUSB5'>}, @as [])").get(), table);
  // Moving PrimaryPort to ttyUSB5 clears the flag on cdc-wdm0. Modem 1's own primary port keeps
  // its flag.
  ExpectUse(table, {"ttyUSB5", ModemPortType::kAt, true, kDevice0});
  ExpectUse(table, {"cdc-wdm0", ModemPortType::kQmi, false, kDevice0});
  ExpectUse(table, {"ttyACM0", ModemPortType::kAt, true, ""});
}

TEST(PropertiesChanged, InvalidatedPropertiesAreNoLongerKnown) {
  ModemPortTable table = TwoModems();
  // Invalidated names drop the port list and the device but leave PrimaryPort in place.
  ApplyPropertiesChanged(kModem0.c_str(),
                         Parse("(" + kModemInterface + ", @a{sv} {}, ['Ports', 'Device'])").get(),
                         table);
  EXPECT_FALSE(table.UseOf("ttyUSB2"));
  // The primary port is still said, of no known type now.
  ExpectUse(table, {"cdc-wdm0", ModemPortType::kUnknown, true, ""});
}

TEST(PropertiesChanged, OtherInterfacesAndUnknownObjectsChangeNothing) {
  ModemPortTable table = TwoModems();
  const std::string newPorts = "{'Ports': <[('ttyUSB7', uint32 3)]>}";
  // Four calls that must all be ignored: another interface, an unknown object (which is not
  // created), a tuple with no invalidated list, and a null object path.
  ApplyPropertiesChanged(
      kModem0.c_str(),
      Parse("('org.freedesktop.ModemManager1.Modem.Modem3gpp', " + newPorts + ", ['Ports'])").get(),
      table);
  ApplyPropertiesChanged("/org/freedesktop/ModemManager1/Modem/5",
                         Parse("(" + kModemInterface + ", " + newPorts + ", @as [])").get(), table);
  ApplyPropertiesChanged(kModem0.c_str(),
                         Parse("(" + kModemInterface + ", " + newPorts + ")").get(), table);
  ApplyPropertiesChanged(nullptr,
                         Parse("(" + kModemInterface + ", " + newPorts + ", @as [])").get(), table);
  EXPECT_FALSE(table.UseOf("ttyUSB7"));
  EXPECT_EQ(table.Find("/org/freedesktop/ModemManager1/Modem/5"), nullptr);
  ExpectUse(table, {"ttyUSB2", ModemPortType::kAt, false, kDevice0});
}

}  // namespace
}  // namespace plovik
