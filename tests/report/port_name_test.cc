#include "report/port_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_device_tree.h"

namespace plovik {
namespace {

using testing::FakeDeviceTree;

TEST(ResolvePortName, FollowsEveryWayOfNamingAPortAndNothingElse) {
  FakeDeviceTree tree;
  tree.AddNode("ttyUSB0", 0666);
  tree.AddNode("ttyUSB1", 0666);
  tree.AddNode("ttyS4", 0666);  // a node that is no port of the list
  tree.AddById("usb-Maker_Board_A1-if00-port0", "../../ttyUSB0");
  tree.AddByPath("pci-0000:00:14.0-usb-0:4:1.0-port0", "../../ttyUSB1");
  tree.AddAlias("gps", "ttyUSB1");
  tree.AddAlias("modem", "ttyS4");
  tree.AddAlias("gone", "ttyUSB9");
  const std::vector<std::string> ports = {"ttyUSB0", "ttyUSB1"};
  const std::string dev = tree.DevDir();
  const struct {
    std::string given;
    std::optional<std::string> port;
  } cases[] = {
      {"ttyUSB0", "ttyUSB0"},
      {"/dev/ttyUSB1", "ttyUSB1"},
      {dev + "ttyUSB1", "ttyUSB1"},  // the device directory's own spelling
      {"/dev/serial/by-id/usb-Maker_Board_A1-if00-port0", "ttyUSB0"},
      {"serial/by-path/pci-0000:00:14.0-usb-0:4:1.0-port0", "ttyUSB1"},
      {"/dev/gps", "ttyUSB1"},
      {"gps", "ttyUSB1"},
      {"ttyUSB7", std::nullopt},     // no such node
      {"/dev/modem", std::nullopt},  // a link to a node that is no port
      {"ttyS4", std::nullopt},
      {"/dev/gone", std::nullopt},  // a dangling link
      {"/dev/serial", std::nullopt},
      {"/dev/../ttyUSB0", std::nullopt},  // leaves the device directory
      {"", std::nullopt},
      {"/etc/passwd", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(ResolvePortName(c.given, ports, tree.Roots()), c.port);
  }
}

}  // namespace
}  // namespace plovik
