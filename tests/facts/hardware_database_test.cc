#include "facts/hardware_database.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "os/shared_library.h"

namespace plovik {
namespace {

// Where udev keeps the compiled database; /etc overrides /usr/lib.
constexpr const char* kHwdbFiles[] = {"/etc/udev/hwdb.bin", "/usr/lib/udev/hwdb.bin"};

/// Why the real database cannot be read here, or empty when it can.
std::string WhyNoDatabase() {
  if (!SharedLibrary::Open(kUdevLibraryName)) return std::string(kUdevLibraryName) + " is absent";
  for (const char* file : kHwdbFiles) {
    if (::access(file, R_OK) == 0) return {};
  }
  return "no hwdb.bin (the udev package is not installed)";
}

TEST(HardwareDatabase, NamesUsbDevicesAsLsusbDoes) {
  if (const std::string why = WhyNoDatabase(); !why.empty()) GTEST_SKIP() << why;
  const struct {
    uint16_t vendor, product;
    HardwareNames names;
  } cases[] = {
      {0x1a86, 0x7523, {"QinHeng Electronics", "CH340 serial converter"}},
      {0x2341, 0x0043, {"Arduino SA", "Uno R3 (CDC ACM)"}},
      {0x067b, 0xfffe, {"Prolific Technology, Inc.", std::nullopt}},  // vendor known only
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HardwareDatabaseNames(c.vendor, c.product), c.names)
        << std::hex << c.vendor << ":" << c.product;
  }
  // The same answer again, from the database kept open.
  EXPECT_EQ(HardwareDatabaseNames(0x1a86, 0x7523).model, "CH340 serial converter");
}

TEST(HardwareDatabase, AnswersOnlyTheThreadThatOpenedIt) {
  if (const std::string why = WhyNoDatabase(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(HardwareDatabaseNames(0x1a86, 0x7523).vendor);
  HardwareNames elsewhere{"unset", "unset"};
  std::thread([&] { elsewhere = HardwareDatabaseNames(0x1a86, 0x7523); }).join();
  EXPECT_EQ(elsewhere, HardwareNames{});
}

}  // namespace
}  // namespace plovik
