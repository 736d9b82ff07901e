#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "ports/port_list.h"
#include "ports/port_scan.h"
#include "ports/serial_port.h"
#include "support/fake_device_tree.h"
#include "support/open_watch.h"
#include "words/unlisted_ports.h"

namespace plovik {
namespace {

using testing::Check;
using testing::FakeDeviceTree;
using testing::OpenWatch;
using testing::PseudoTerminal;
using testing::UartShape;
using Lines = std::vector<std::string>;

/// The port scan the program makes at its start: it qualifies every class entry, which
/// probes the UARTs.
void ScanOnce(const PortRoots& roots) {
  PortList.emplace();
  ScanPorts(roots);
  PortList.reset();
}

// The explanation comes from what the qualification found: no node is opened for it, not even
// that of a UART never probed, and a UART's reason follows its last probe.
TEST(UnlistedPortsOpenNothing, UartsAreJudgedByTheirLastProbe) {
  PseudoTerminal pty;
  FakeDeviceTree tree;
  tree.AddUart("ttyS2", UartShape::kPnp, "4", "0x3E8", "4");  // opens, but is no terminal
  tree.AddNode("ttyS2", 0666);
  tree.AddUart("ttyS3", UartShape::kPnp, "4", "0x2E8", "3");  // a working UART
  tree.Tty().AddNodeLink("ttyS3", pty.SlavePath());
  tree.AddUart("ttyS10", UartShape::kPnp, "0", "0x0", "0");  // an empty slot
  tree.AddNode("ttyS10", 0666);
  tree.AddCdcAcm("ttyACM0", "1-2", {"Uno", "Arduino", "7", "2341", "0043", std::nullopt});
  tree.AddNode("ttyACM0", 0666);
  const PortRoots roots = tree.Roots();
  ScanOnce(roots);
  tree.AddUart("ttyS4", UartShape::kPnp, "4", "0x2F8", "3");  // not probed yet
  tree.AddNode("ttyS4", 0666);

  const std::string dev = tree.DevDir();
  OpenWatch watch({dev + "ttyS2", pty.SlavePath(), dev + "ttyS10", dev + "ttyS4", dev + "ttyACM0"});
  // Every node here is readable and writable: no group facts are needed.
  const GroupFacts facts;
  EXPECT_EQ(ExplainUnlistedPorts(roots, facts),
            (Lines{"ttyS2: no hardware answers at this port",
                   "ttyS10: no hardware answers at this port"}));
  EXPECT_EQ(watch.Opens(), 0) << "explaining opened a device node";
  EXPECT_TRUE(IsSerialPort("ttyS3", roots));
  EXPECT_EQ(watch.Opens(), 1) << "the qualification's probe is seen";

  // Hardware answers at ttyS2 now; once the qualification has probed it again, it is no
  // longer called unlisted.
  Check(::unlink((dev + "ttyS2").c_str()) == 0, "unlink ttyS2");
  tree.Tty().AddNodeLink("ttyS2", pty.SlavePath());
  ASSERT_TRUE(IsSerialPort("ttyS2", roots));
  EXPECT_EQ(ExplainUnlistedPorts(roots, facts), Lines{"ttyS10: no hardware answers at this port"});
  EXPECT_EQ(watch.Opens(), 1) << "only the probe of ttyS2 opened its node";
}

}  // namespace
}  // namespace plovik
