#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "ports/port_scan.h"
#include "ports/port_sort.h"
#include "support/fake_tty_tree.h"

namespace plovik {
namespace {

using testing::Driver;
using testing::FakeTtyTree;

// Devices plugged and unplugged while scans run: entries appear and vanish between the walk,
// the stat of each entry and the qualification. Every scan must still give each present name
// once, the steady ports always, and a sorted list.
TEST(ScanPortsChurn, DevicesComingAndGoingDuringScans) {
  FakeTtyTree tree;
  const std::vector<std::string> steady = {"ttyS0", "ttyUSB0", "ttyACM0"};
  for (const std::string& name : steady) {
    tree.AddClassEntry(name, Driver::kDirectory);
    tree.AddNodeLink(name, "/dev/null");
  }
  std::set<std::string> known(steady.begin(), steady.end());
  std::vector<std::string> churning;
  for (int i = 1; i <= 24; ++i) {
    churning.push_back("ttyUSB" + std::to_string(i));
    tree.AddClassEntry(churning.back(), Driver::kDirectory);
    known.insert(churning.back());
  }

  std::atomic<bool> stop{false};
  std::atomic<int> failedLinks{0};
  std::thread plugger([&] {
    const std::string classDir = tree.ClassDir();
    while (!stop.load(std::memory_order_relaxed)) {
      for (const std::string& name : churning) {
        // Plug: node and class link appear; unplug: both go again, node first.
        if (::symlink("/dev/null", (tree.DevDir() + name).c_str()) != 0) ++failedLinks;
        ::unlink((classDir + name).c_str());
        if (::symlink(("../devices/" + name).c_str(), (classDir + name).c_str()) != 0)
          ++failedLinks;
        ::unlink((tree.DevDir() + name).c_str());
      }
    }
  });

  PortList.emplace();
  for (int scan = 0; scan < 300; ++scan) {
    ScanPorts(tree.Roots());
    const std::vector<std::string>& names = PortList->Names();
    const std::set<std::string> unique(names.begin(), names.end());
    ASSERT_EQ(unique.size(), names.size()) << "a name listed twice";
    for (const std::string& name : names) ASSERT_TRUE(known.count(name)) << name;
    for (const std::string& name : steady) ASSERT_TRUE(unique.count(name)) << name;
    PortNameList resorted = *PortList;
    SortPortNames(resorted);
    ASSERT_EQ(resorted.Names(), names) << "the scan left the list unsorted";
  }
  stop.store(true, std::memory_order_relaxed);
  plugger.join();
  EXPECT_EQ(failedLinks.load(), 0) << "the churn could not put a node or class link back";
  PortList.reset();
}

}  // namespace
}  // namespace plovik
