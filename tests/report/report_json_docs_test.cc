#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "report/report_json_support.h"

namespace plovik {
namespace {

using Json = testing::Json;

void CollectKeys(const Json& value, std::set<std::string>& keys) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      keys.insert(key);
      CollectKeys(member, keys);
    }
  } else if (value.is_array()) {
    for (const Json& element : value) CollectKeys(element, keys);
  }
}

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(PLOVIK_SOURCE_DIR) + "/" + relative);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// True when `word` stands in `text` with no letter, digit or underscore touching it.
bool HasWord(std::string_view text, std::string_view word) {
  const auto inWord = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  };
  for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const auto end = at + word.size();
    if ((at == 0 || !inWord(text[at - 1])) && (end == text.size() || !inWord(text[end]))) {
      return true;
    }
  }
  return false;
}

// A script writer reads the field names in the manual page; the README names them too.
TEST(ReportJsonDocs, EveryFieldWrittenIsDocumented) {
  std::set<std::string> keys;
  CollectKeys(testing::ReadBack(testing::JsonText(testing::WholeReport())), keys);
  CollectKeys(testing::ReadBack(testing::JsonText(testing::ReportHolding("\xff"))), keys);
  ASSERT_TRUE(keys.contains("product_bytes"));
  const std::string page = ReadSource("data/plovik.1");
  const auto start = page.find(".SH \"JSON FIELDS\"");
  ASSERT_NE(start, std::string::npos) << "the manual page has a JSON FIELDS section";
  // Field names are set in bold (.B and .BR lines), so prose that uses the same word, such
  // as "the link the rule makes", does not count.
  std::istringstream lines(page.substr(start, page.find("\n.SH ", start + 1) - start));
  std::string bold;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".B ") || line.starts_with(".BR ")) bold += line + "\n";
  }
  const std::string readme = ReadSource("README.md");
  for (const std::string& key : keys) {
    if (key.ends_with("_bytes")) continue;  // one rule for all of them, checked below
    EXPECT_TRUE(HasWord(bold, key)) << key << " is not in the manual page";
    EXPECT_NE(readme.find("`" + key + "`"), std::string::npos) << key << " is not in the README";
  }
  EXPECT_TRUE(HasWord(bold, "_bytes"));
}

}  // namespace
}  // namespace plovik
