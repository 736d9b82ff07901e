/*
 * Checks the port name list. IndexOf matches whole names case-sensitively and returns the first of
 * equal names, or -1. Delete shifts later names down and throws std::out_of_range outside 0 to
 * Count()-1, and Exchange swaps two positions.
 */
#include "ports/port_list.h"

#include <gtest/gtest.h>

namespace plovik {
namespace {

PortNameList Make(std::initializer_list<const char*> names) {
  PortNameList list;
  for (const char* n : names) list.Append(n);
  return list;
}

TEST(PortNameList, LookupIsExactAndFindsTheFirstOfEqualNames) {
  PortNameList list = Make({"ttyS0", "ttyUSB0", "ttyUSB0"});
  EXPECT_EQ(list.IndexOf("ttyS0"), 0);
  EXPECT_EQ(list.IndexOf("ttyUSB0"), 1);
  EXPECT_EQ(list.IndexOf("ttys0"), -1) << "device names are case-sensitive";
  EXPECT_EQ(list.IndexOf("ttyS"), -1);
  EXPECT_EQ(list.IndexOf(""), -1);
}

TEST(PortNameList, DeleteClosesTheGapAndExchangeSwaps) {
  PortNameList list = Make({"a", "b", "c", "d"});
  list.Delete(1);
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"a", "c", "d"}));
  // After b is deleted the list is a, c, d; swapping positions 0 and 2 gives d, c, a.
  list.Exchange(0, 2);
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"d", "c", "a"}));
  EXPECT_THROW(list.Delete(3), std::out_of_range);
  EXPECT_THROW(list.Delete(-1), std::out_of_range);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace plovik
