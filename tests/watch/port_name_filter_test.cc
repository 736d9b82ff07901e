#include "watch/port_name_filter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/fake_tty_tree.h"
#include "watch/watch_constants.h"

namespace plovik {
namespace {

using testing::Driver;
using testing::FakeTtyTree;

constexpr uint32_t kQOverflow = 0x4000;
constexpr uint32_t kIgnored = 0x8000;

struct FilterCase {
  const char* name;
  uint32_t mask;
  bool passes;
};

TEST(TPortNameFilter, PassesPortsAndKernelNoticesAndDropsNamesWithoutAClassEntry) {
  FakeTtyTree tree;
  tree.AddClassEntry("ttyS0", Driver::kDirectory);
  tree.AddClassEntry("tty1", Driver::kNone);  // a class entry without a driver still counts
  TPortNameFilter filter(tree.ClassDir());
  // Made after the filter: found by looking, not by the start-up listing.
  tree.AddClassEntry("ttyUSB0", Driver::kDirectory);
  // A class link whose target is gone: a port on its way out may look like this.
  FakeTtyTree::Symlink("../devices/gone", tree.ClassDir() + "ttyACM0");

  const FilterCase cases[] = {
      {"ttyS0", kInDelete, true},
      {"tty1", kInAttrib, true},
      {"ttyUSB0", kInCreate, true},
      {"ttyACM0", kInCreate, true},
      {"sda1", kInCreate, false},
      {"dm-0", kInDelete, false},
      {"loop7", kInAttrib, false},
      {"input", kInCreate | kInIsDir, false},
      {"", kQOverflow, true},
      {"", kIgnored, true},
      {"", kInDelete, true},  // no name: never judged by name
      {"sda1", kQOverflow, true},
      {"ttyUSB", kInCreate, false},  // a prefix of a port name is another name
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(filter.Passes(c.name, c.mask), c.passes)
        << "\"" << c.name << "\" mask 0x" << std::hex << c.mask;
  }
}

// The deletion of a port's node may be read after its class entry has gone; it must pass
// whether the port was there at the start or came later.
TEST(TPortNameFilter, RemembersPortsWhoseClassEntryHasGone) {
  FakeTtyTree tree;
  tree.AddClassEntry("ttyS0", Driver::kDirectory);
  TPortNameFilter filter(tree.ClassDir());
  tree.AddClassEntry("ttyUSB0", Driver::kDirectory);
  EXPECT_TRUE(filter.Passes("ttyUSB0", kInCreate));

  ASSERT_EQ(::unlink((tree.ClassDir() + "ttyS0").c_str()), 0);
  ASSERT_EQ(::unlink((tree.ClassDir() + "ttyUSB0").c_str()), 0);
  EXPECT_TRUE(filter.Passes("ttyS0", kInDelete));
  EXPECT_TRUE(filter.Passes("ttyUSB0", kInDelete));
  // A name never seen with a class entry is still dropped.
  EXPECT_FALSE(filter.Passes("ttyUSB1", kInDelete));
}

TEST(TPortNameFilter, AMissingClassDirectoryDropsNamedEventsButNotNotices) {
  FakeTtyTree tree;
  TPortNameFilter filter(tree.Base() + "no-such-class/");
  EXPECT_FALSE(filter.Passes("ttyS0", kInCreate));
  EXPECT_TRUE(filter.Passes("", kQOverflow));
}

}  // namespace
}  // namespace plovik
