#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ports/port_scan.h"
#include "ports/tty_class_entries.h"
#include "support/failing_directory.h"
#include "support/fake_tty_tree.h"

namespace plovik {
namespace {

using testing::Driver;
using testing::FakeTtyTree;
using Names = std::vector<std::string>;

// A real directory whose reading fails after its first reply: the names read until then come
// with kCutShort, and a rescan over it keeps the list the scan before made.
TEST(ScanPortsReadFailure, ARescanOfADirectoryThatFailsPartWayKeepsTheListItHad) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system";
  FakeTtyTree tree;
  for (const char* name : {"ttyUSB0", "ttyACM0"}) {
    tree.AddClassEntry(name, Driver::kDirectory);
    tree.AddNodeLink(name, "/dev/null");
  }
  const std::string failing = tree.Base() + "failing/";
  FakeTtyTree::MakeDir(failing);
  const int status = testing::RunInMountNamespace([&] {
    const testing::FailingDirectory mounted(failing, {"ttyUSB0", "ttyS0"});
    if (!mounted.Valid()) return testing::kNoFuse;
    int result = 0;
    const TtyClassListing listing = ListTtyClassEntries(failing);
    if (listing.end == WalkEnd::kCutShort) result |= 1;
    if (listing.names == Names{"ttyUSB0", "ttyS0"}) result |= 2;
    PortList.emplace();
    ScanPorts(tree.Roots());
    if (PortList->Names() == Names{"ttyACM0", "ttyUSB0"}) result |= 4;
    ScanPorts(PortRoots{tree.DevDir(), failing});
    if (PortList->Names() == Names{"ttyACM0", "ttyUSB0"}) result |= 8;
    return result;
  });
  if (status == testing::kNoFuse) GTEST_SKIP() << "no FUSE file system here";
  EXPECT_EQ(status, 15) << "1: cut short; 2: the names read before; 4: the first scan; "
                           "8: the list kept";
}

}  // namespace
}  // namespace plovik
