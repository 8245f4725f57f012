/*
 * Checks that listText and listedNames give back every name list exactly, through empty names,
 * trailing CRs, zero bytes, starts that look like byte order marks, long names and bytes that are
 * not UTF-8.
 */
#include "unpack/source_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scrpack {
namespace unpack {
namespace {

TEST(SourceList, GivesEveryNameBack) {
  const std::vector<std::vector<std::string>> lists = {
      {},
      {""},
      {"", "a", ""},
      {"a\r"},
      {"a\r\r", "b\rc", "\r"},
      {std::string("ab\0cd", 5), std::string("x\0", 2)},
      {"\xEF\xBB\xBFx.jpg", "y"},
      {"\xFF\xFE", "\xFE\xFF"},
      {"\xFE\xFFz"},
      {"\xEF\xBB", " lead and trail "},
      {std::string(600, 'x'), "caf\xC3\xA9.jpg", "caf\xE9.jpg"},
  };
  for (const std::vector<std::string>& names : lists) {
    EXPECT_EQ(listedNames(listText(names)), names) << listText(names);
  }
  // An empty last name still gets its own LF, so the blank line that stands for it is kept.
  EXPECT_EQ(listText({"a", ""}), "a\n\n");
}

}  // namespace
}  // namespace unpack
}  // namespace scrpack
