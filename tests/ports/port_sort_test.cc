#include "ports/port_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace plovik {
namespace {

using Names = std::vector<std::string>;

Names Sorted(const Names& enumeration) {
  PortNameList list;
  for (const std::string& name : enumeration) list.Append(name);
  SortPortNames(list);
  return list.Names();
}

TEST(PortSort, WorkedOrderings) {
  struct Row {
    Names enumeration;
    Names expected;
  };
  const std::vector<Row> rows = {
      {{"ttyS10", "ttyS2"}, {"ttyS2", "ttyS10"}},
      {{"ttyS2", "ttyS10"}, {"ttyS2", "ttyS10"}},
      {{"ttyUSB0", "ttyS0"}, {"ttyS0", "ttyUSB0"}},
      {{"ttyUSB0", "ttyACM0"}, {"ttyACM0", "ttyUSB0"}},
      {{"ttyUSB1", "ttyACM10"}, {"ttyACM10", "ttyUSB1"}},
      {{"ttyUSB10", "ttyUSB9", "ttyS1", "ttyACM0", "ttyS0"},
       {"ttyS0", "ttyS1", "ttyACM0", "ttyUSB9", "ttyUSB10"}},
      {{"ttyUSB10", "ttyUSB"}, {"ttyUSB", "ttyUSB10"}},
      {{"ttyUSB0", "ttyUSB"}, {"ttyUSB0", "ttyUSB"}},
      {{"ttySAC0", "ttyS0"}, {"ttyS0", "ttySAC0"}},
      {{"xttyS1", "ttyS0"}, {"ttyS0", "xttyS1"}},
      {{"ttyS0", "xttyS1"}, {"ttyS0", "xttyS1"}},
      {{"ttyUSB0", "xttyS1", "ttyACM0"}, {"ttyUSB0", "xttyS1", "ttyACM0"}},
      {{"ttyusb0", "ttyUSB1"}, {"ttyUSB1", "ttyusb0"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Sorted(row.enumeration), row.expected)
        << "enumeration: " << ::testing::PrintToString(row.enumeration);
  }
}

TEST(PortSort, EmptyAndSingleListsAreLeftAlone) {
  EXPECT_EQ(Sorted({}), Names{});
  EXPECT_EQ(Sorted({"ttyUSB0"}), Names{"ttyUSB0"});
}

// Cases of the exchange rule beyond the worked orderings: all-digit names, names equal after
// lengthening, and bytes of 0x80 and above, which must compare as unsigned values.
TEST(ComparePortNames, ExchangeRule) {
  struct Row {
    std::string a, b;
    bool exchange;
  };
  const std::vector<Row> rows = {
      {"10", "9", true},  // "9" becomes "09"
      {"9", "10", false},
      {"ttyS1", "ttyS01", false},  // equal after lengthening, both ways round
      {"ttyS01", "ttyS1", false},
      {"ttyUSB1", "ttyUSB1", false},
      {"ttyUSB00", "ttyUSB", false},
      {"ttyS", "ttyUSB0", false},  // "ttyS" begins with itself
      {"ttyUSB0", "ttyS", true},
      {"ttyA", "ttyU", false},
      {"tty\x80", "ttyz", true},  // 0x80 above 'z'
      {"ttyz", "tty\x80", false},
      {"tty\xC3\x9C"
       "0",
       "ttyU0", true},              // "Ü" (UTF-8) after 'U'
      {"ttyU9", "ttyUA", false},    // digits before uppercase
      {"ttyUa", "ttyUA", true},     // uppercase before lowercase
      {"xttyS1", "yttyS1", false},  // same position 2, byte order decides
      {"yttyS1", "xttyS1", true},
      {"xttyS1", "xyttyS1", false},  // positions 2 and 3: never exchanged
      {"xyttyS1", "xttyS1", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ComparePortNames(row.a, row.b), row.exchange)
        << ::testing::PrintToString(row.a) << " before " << ::testing::PrintToString(row.b);
  }
}

// The exchange rule written out step by step on lengthened copies, to check the comparison
// (which works on the names in place) against, name pair by name pair.
bool ExchangeByLengthenedCopies(std::string a, std::string b) {
  auto lengthen = [](std::string& s, std::size_t length) {
    const std::size_t lastNonDigit = s.find_last_not_of("0123456789");
    const std::size_t at = lastNonDigit == std::string::npos ? 0 : lastNonDigit + 1;
    while (s.size() < length) s = s.substr(0, at) + '0' + s.substr(at);
  };
  const std::size_t length = std::max(a.size(), b.size());
  lengthen(a, length);
  lengthen(b, length);
  const std::size_t pa = a.find("ttyS") == std::string::npos ? 0 : a.find("ttyS") + 1;
  const std::size_t pb = b.find("ttyS") == std::string::npos ? 0 : b.find("ttyS") + 1;
  if (pa != 1 && pb == 1) return true;
  return pa == pb && std::memcmp(a.data(), b.data(), length) > 0;
}

TEST(ComparePortNames, AgreesWithLengthenedCopiesOnArbitraryNames) {
  std::mt19937 rng(7);
  // Few symbols, so "ttyS" turns up anywhere, digit runs of every length and high bytes meet.
  const std::vector<std::string> pieces = {"t", "y", "S", "ttyS", "tty",  "0", "1",
                                           "9", "A", "a", "\x80", "\xff", "x"};
  auto randomName = [&] {
    std::string name;
    for (auto n = std::uniform_int_distribution<int>(0, 6)(rng); n > 0; --n) {
      name += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    }
    return name;
  };
  for (int i = 0; i < 200000; ++i) {
    const std::string a = randomName();
    const std::string b = randomName();
    ASSERT_EQ(ComparePortNames(a, b), ExchangeByLengthenedCopies(a, b))
        << ::testing::PrintToString(a) << " before " << ::testing::PrintToString(b);
  }
}

// Names of letters followed by digits, none with "ttyS" after its first character and no two
// equal once lengthened, have one order whatever the directory gives: "ttyS" names first, then
// by stem (a stem that begins a longer one first), then by the value of the number.
struct NaturalKey {
  bool notTtyS;
  std::string stem;
  std::string value;  // the digits without leading zeros; compared by length, then bytes

  auto Tuple() const { return std::make_tuple(notTtyS, stem, value.size(), value); }
  bool operator<(const NaturalKey& other) const { return Tuple() < other.Tuple(); }
  bool operator==(const NaturalKey& other) const { return Tuple() == other.Tuple(); }
};

NaturalKey KeyOf(const std::string& name) {
  const std::size_t digitsAt = name.find_first_of("0123456789");
  NaturalKey key;
  key.stem = name.substr(0, digitsAt);
  key.notTtyS = name.rfind("ttyS", 0) != 0;
  if (digitsAt != std::string::npos) {
    key.value = name.substr(digitsAt);
    key.value.erase(0, key.value.find_first_not_of('0'));
  }
  return key;
}

TEST(PortSort, OrderDoesNotDependOnEnumerationOrder) {
  std::mt19937 rng(20240611);
  const std::vector<std::string> stems = {"ttyS",   "ttySAC", "ttyUSB", "ttyACM", "ttyAMA",
                                          "ttyusb", "tty",    "rfcomm", "ttyU",   "T"};
  const std::string letters = "tySUBAsabz";
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };

  for (int trial = 0; trial < 400; ++trial) {
    std::vector<std::string> names;
    std::set<NaturalKey> keys;
    const std::size_t wanted = 2 + pick(14);
    while (names.size() < wanted) {
      std::string name = pick(3) == 0 ? std::string() : stems[pick(stems.size())];
      std::size_t extraLetters = pick(3);
      if (name.empty() && extraLetters == 0) extraLetters = 1;
      for (; extraLetters > 0; --extraLetters) name += letters[pick(letters.size())];
      for (std::size_t i = pick(5); i > 0; --i) name += static_cast<char>('0' + pick(10));
      const std::size_t ttyS = name.find("ttyS");
      if (ttyS != std::string::npos && ttyS != 0) continue;
      if (!keys.insert(KeyOf(name)).second) continue;  // equal to another once lengthened
      names.push_back(std::move(name));
    }

    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return KeyOf(a) < KeyOf(b); });
    for (int shuffle = 0; shuffle < 5; ++shuffle) {
      std::shuffle(names.begin(), names.end(), rng);
      ASSERT_EQ(Sorted(names), expected) << "enumeration: " << ::testing::PrintToString(names);
    }
  }
}

}  // namespace
}  // namespace plovik
