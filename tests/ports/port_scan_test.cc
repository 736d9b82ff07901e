#include "ports/port_scan.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ports/probe_memory.h"
#include "ports/tty_class_entries.h"
#include "support/fake_tty_tree.h"

namespace plovik {
namespace {

using testing::Driver;
using testing::FakeTtyTree;
using testing::PseudoTerminal;
using testing::RunUnprivileged;
using testing::TypeAttr;
using Names = std::vector<std::string>;

Names SortedCopy(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

/// The entries of `dir` in raw readdir order, without "." and "..".
Names RawDirectoryOrder(const std::string& dir) {
  Names names;
  UniqueDir stream(::opendir(dir.c_str()));
  testing::Check(stream.Valid(), "opendir " + dir);
  while (const dirent* entry = ::readdir(stream.Get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}

TEST(TtyClassEntries, PassesOverHiddenNamesSpecialFilesAndBrokenLinks) {
  FakeTtyTree tree;
  const std::string dir = tree.ClassDir();
  FakeTtyTree::MakeDir(dir + "plainDir");
  FakeTtyTree::WriteFile(dir + "plainFile", 0644);
  FakeTtyTree::Symlink(tree.Base() + "drivers", dir + "linkToDir");
  FakeTtyTree::Symlink(tree.Base() + "drivers/not-a-driver", dir + "linkToFile");
  FakeTtyTree::MakeDir(dir + "..x");  // second character '.': not hidden
  FakeTtyTree::MakeDir(dir + ".hidden");
  FakeTtyTree::WriteFile(dir + ".h", 0644);
  FakeTtyTree::Symlink(tree.Base() + "gone", dir + "dangling");
  FakeTtyTree::Symlink("/dev/null", dir + "linkToCharDevice");
  testing::Check(::mkfifo((dir + "fifo").c_str(), 0644) == 0, "mkfifo");

  UniqueFd sock(::socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = dir + "socket";
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
  ASSERT_EQ(::bind(sock.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

  // Device nodes of our own need root; as another user the links above still cover them.
  if (::geteuid() == 0) {
    ASSERT_EQ(::mknod((dir + "charDevice").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod((dir + "blockDevice").c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
  }

  const TtyClassListing listing = ListTtyClassEntries(dir);
  EXPECT_EQ(SortedCopy(listing.names),
            (Names{"..x", "linkToDir", "linkToFile", "plainDir", "plainFile"}));
  EXPECT_EQ(listing.end, WalkEnd::kComplete);
}

TEST(TtyClassEntries, KeepsTheDirectoryOrder) {
  FakeTtyTree tree;
  for (int i = 0; i < 40; ++i) FakeTtyTree::MakeDir(tree.ClassDir() + "e" + std::to_string(i));
  EXPECT_EQ(ListTtyClassEntries(tree.ClassDir()).names, RawDirectoryOrder(tree.ClassDir()));
}

TEST(TtyClassEntries, AMissingDirectoryCannotBeOpened) {
  FakeTtyTree tree;
  const TtyClassListing listing = ListTtyClassEntries(tree.Base() + "missing/");
  EXPECT_EQ(listing.names, Names{});
  EXPECT_EQ(listing.end, WalkEnd::kCannotOpen);
}

class ScanPortsTest : public ::testing::Test {
 protected:
  void SetUp() override { PortList.emplace(); }
  void TearDown() override { PortList.reset(); }

  /// A USB-style port: driver bound, no type attribute, node openable.
  void AddUsbPort(const std::string& name) {
    tree_.AddClassEntry(name, Driver::kDirectory);
    tree_.AddNodeLink(name, "/dev/null");
  }

  Names Scan() {
    ScanPorts(tree_.Roots());
    return PortList->Names();
  }

  FakeTtyTree tree_;
};

TEST_F(ScanPortsTest, TenPortsAmongConsolesAndOtherEntries) {
  PseudoTerminal pty;
  for (const char* name : {"ttyS0", "ttyS2", "ttyS10", "ttyS11"}) {
    tree_.AddClassEntry(name, Driver::kDirectory, TypeAttr::kFile);
    tree_.AddNodeLink(name, pty.SlavePath());
  }
  for (const char* name : {"ttyS1", "ttyS3"}) {  // UARTs without hardware
    tree_.AddClassEntry(name, Driver::kDirectory, TypeAttr::kFile);
    tree_.AddNodeLink(name, "/dev/null");
  }
  for (const char* name : {"ttyUSB10", "ttyUSB9", "ttyACM0", "ttyACM1", "rfcomm0", "ttyAMA0"}) {
    AddUsbPort(name);
  }
  for (const char* name : {"tty", "tty0", "tty1", "tty63", "console", "ptmx"}) {
    tree_.AddClassEntry(name, Driver::kNone);
    tree_.AddNodeLink(name, pty.SlavePath());
  }
  tree_.AddClassEntry("ttyUSB2", Driver::kDirectory);  // unplugged: no node
  FakeTtyTree::WriteFile(tree_.ClassDir() + "README", 0644);

  PortList->Append("stale");
  const Names expected = {"ttyS0",   "ttyS2",   "ttyS10",  "ttyS11",  "rfcomm0",
                          "ttyACM0", "ttyACM1", "ttyAMA0", "ttyUSB9", "ttyUSB10"};
  EXPECT_EQ(Scan(), expected);
  EXPECT_EQ(Scan(), expected) << "a rescan of unchanged devices";
}

TEST_F(ScanPortsTest, NamesEqualOnceLengthenedKeepTheDirectoryOrder) {
  const Names names = {"ttyUSB1", "ttyUSB01", "ttyUSB001", "ttyUSB0001"};
  for (const std::string& name : names) AddUsbPort(name);
  Names directoryOrder;
  for (const std::string& name : RawDirectoryOrder(tree_.ClassDir())) {
    if (std::find(names.begin(), names.end(), name) != names.end()) directoryOrder.push_back(name);
  }
  EXPECT_EQ(Scan(), directoryOrder);
}

TEST_F(ScanPortsTest, DoesNothingBeforeThePortListExists) {
  AddUsbPort("ttyUSB0");
  PortList.reset();
  ScanPorts(tree_.Roots());
  EXPECT_FALSE(PortList.has_value());
}

TEST_F(ScanPortsTest, MissingOrUnopenableClassDirectoryGivesAnEmptyListSilently) {
  AddUsbPort("ttyUSB0");
  FakeTtyTree::WriteFile(tree_.Base() + "file", 0644);
  for (const std::string& classDir :
       {tree_.Base() + "missing/", tree_.Base() + "file/", tree_.Base() + "file"}) {
    PortList->Append("stale");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ScanPorts(PortRoots{tree_.DevDir(), classDir});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(PortList->Count(), 0) << classDir;
  }
}

/// The class directory as a reading that fails after its first entry would give it.
TtyClassListing CutShortAfterOneEntry(const std::string& classRoot) {
  TtyClassListing listing = ListTtyClassEntries(classRoot);
  if (listing.names.size() > 1) listing.names.resize(1);
  listing.end = WalkEnd::kCutShort;
  return listing;
}

// The entries a failed reading did not deliver may be ports that are there: a rescan cut
// short leaves the list as it was, while the next complete one brings it up to date.
TEST_F(ScanPortsTest, ARescanCutShortKeepsTheListItHad) {
  for (const char* name : {"ttyUSB0", "ttyACM0", "ttyAMA0"}) AddUsbPort(name);
  const Names all = {"ttyACM0", "ttyAMA0", "ttyUSB0"};
  ASSERT_EQ(Scan(), all);
  AddUsbPort("ttyUSB1");
  ScanPorts(tree_.Roots(), CutShortAfterOneEntry);
  EXPECT_EQ(PortList->Names(), all);
  EXPECT_EQ(Scan(), (Names{"ttyACM0", "ttyAMA0", "ttyUSB0", "ttyUSB1"}));
}

// Probe answers are kept for the UARTs the class directory holds, and for no other name.
TEST_F(ScanPortsTest, KeepsProbeAnswersOnlyForNamesInTheClassDirectory) {
  for (const char* name : {"ttyS0", "ttyS1"}) {  // UARTs without hardware
    tree_.AddClassEntry(name, Driver::kDirectory, TypeAttr::kFile);
    tree_.AddNodeLink(name, "/dev/null");
  }
  ASSERT_EQ(Scan(), Names{});
  EXPECT_EQ(LastProbeVerdict("ttyS1", tree_.Roots()), PortVerdict::kNoAnswer);
  ASSERT_EQ(::unlink((tree_.ClassDir() + "ttyS1").c_str()), 0);  // its node stays behind
  ASSERT_EQ(Scan(), Names{});
  EXPECT_EQ(LastProbeVerdict("ttyS0", tree_.Roots()), PortVerdict::kNoAnswer);
  EXPECT_EQ(LastProbeVerdict("ttyS1", tree_.Roots()), std::nullopt);
}

// Root may open any directory, so the unreadable case runs as an unprivileged user. Both class
// directories hold the same port; only one can be listed.
TEST_F(ScanPortsTest, UnreadableClassDirectoryGivesAnEmptyList) {
  AddUsbPort("ttyUSB0");
  const std::string locked = tree_.Base() + "locked/";
  FakeTtyTree::MakeDir(locked);
  FakeTtyTree::Symlink("../devices/ttyUSB0", locked + "ttyUSB0");
  ASSERT_EQ(::chmod(locked.c_str(), 0311), 0);  // searchable, not readable

  const int status = RunUnprivileged([&] {
    int result = 0;
    ScanPorts(PortRoots{tree_.DevDir(), locked});
    if (PortList->Count() == 0) result |= 1;
    ScanPorts(tree_.Roots());
    if (PortList->Names() == Names{"ttyUSB0"}) result |= 2;
    return result;
  });
  ASSERT_NE(status, testing::kCouldNotDropRoot) << "the child could not become user 65534";
  EXPECT_EQ(status, 3) << "1: the locked directory gave nothing; 2: the open one gave the port";
}

TEST_F(ScanPortsTest, DanglingAndVanishedEntriesArePassedOver) {
  AddUsbPort("ttyUSB0");
  FakeTtyTree::Symlink("../devices/ttyUSB7", tree_.ClassDir() + "ttyUSB7");  // target gone
  tree_.AddNodeLink("ttyUSB7", "/dev/null");
  AddUsbPort("ttyUSB8");
  ASSERT_EQ(::unlink((tree_.DevDir() + "ttyUSB8").c_str()), 0);  // unplugged mid-scan
  AddUsbPort("ttyUSB9");
  ASSERT_EQ(
      ::rename((tree_.Base() + "devices/ttyUSB9").c_str(), (tree_.Base() + "devices/gone").c_str()),
      0);  // class entry left behind as a dangling link

  EXPECT_EQ(Scan(), Names{"ttyUSB0"});
}

TEST_F(ScanPortsTest, LongAndNonAsciiNamesAreKeptByteForByte) {
  const std::string longest = "tty" + std::string(250, 'A') + "12";
  ASSERT_EQ(longest.size(), 255u);
  const std::string plain = "ttyUSB0";
  const std::string utf8 = "tty\xC3\x9CSB0";  // "ttyÜSB0"
  const std::string invalid =
      "tty\xFF\xFE"
      "0";                             // not UTF-8
  const std::string lone = "tty\x80";  // a lone continuation byte
  for (const std::string& name : {longest, plain, utf8, invalid, lone}) AddUsbPort(name);

  // Bytes compare as unsigned values: ASCII first, then 0x80 < 0xC3 < 0xFF.
  EXPECT_EQ(Scan(), (Names{longest, plain, lone, utf8, invalid}));
}

}  // namespace
}  // namespace plovik
