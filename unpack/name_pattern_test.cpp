/*
 * Tests NamePattern.selects on a table of pattern, stored name and expected result, grouped by
 * feature. It also checks that a pattern with many stars fails quickly on a long name, and that
 * selectItems keeps slot order, lists each item once and reports the patterns that chose nothing.
 */
#include "unpack/name_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scrpack {
namespace unpack {
namespace {

TEST(NamePattern, MatchesStoredNamesAsTheShellWould) {
  struct Case {
    const char* pattern;
    std::string name;
    bool selected;
  };
  // For the long plain pattern, the cut leaves 39 digits, which equal the stored name. With a star
  // added, nothing is cut, so the 40th digit finds no match and the name is refused.
  const Case cases[] = {
      // Plain names, lowered and cut as the packer stores them.
      {"sun.jpg", "sun.jpg", true},
      {"Sun.JPG", "sun.jpg", true},
      {"sun.jpg", "sun.jpgx", false},
      {"sun.jpg", "xsun.jpg", false},
      {"", "", true},
      {"", "a", false},
      {"0123456789012345678901234567890123456789-cut.jpg",
       "012345678901234567890123456789012345678", true},
      {"0123456789012345678901234567890123456789*",
       "012345678901234567890123456789012345678", false},
      // Stars, which cross directories as tar's do.
      {"*", "", true},
      {"*", "a/b\\c", true},
      {"*.jpg", "pics/cat.jpg", true},
      {"*.JPG", "sun.jpg", true},
      {"*.jpg", "sun.jpeg", false},
      {"s*n*.jpg", "sunny.jpg", true},
      {"a*b*c", "aXbXbXc", true},
      {"a*b*c", "aXbXbXcX", false},
      {"**a", "bbba", true},
      // Question marks take one character: a UTF-8 sequence or a byte.
      {"?.jpg", "a.jpg", true},
      {"?.jpg", ".jpg", false},
      {"caf?.jpg", "caf\xC3\xA9.jpg", true},
      {"caf?.jpg", "caf\xE9.jpg", true},
      {"caf??.jpg", "caf\xC3\xA9.jpg", false},
      // Sets.
      {"[abc].jpg", "b.jpg", true},
      {"[abc].jpg", "d.jpg", false},
      {"[!abc].jpg", "d.jpg", true},
      {"[^abc].jpg", "a.jpg", false},
      {"p[0-9][0-9].jpg", "p07.jpg", true},
      {"p[0-9].jpg", "px.jpg", false},
      {"[A-C].jpg", "b.jpg", true},
      {"[!A-C].jpg", "b.jpg", false},
      {"[]x].jpg", "].jpg", true},
      {"[!]].jpg", "].jpg", false},
      {"[a-].jpg", "-.jpg", true},
      {"[[:digit:]]*", "7up.jpg", true},
      {"[[:digit:]]*", "up7.jpg", false},
      {"[[:alpha:][:digit:]]", "_", false},
      {"[\xC3\xA9\xC3\xA8]t\xC3\xA9.jpg", "\xC3\xA8t\xC3\xA9.jpg", true},
      {"[\\]].jpg", "].jpg", true},
      // An unclosed '[' is a plain character.
      {"[a.jpg", "[a.jpg", true},
      {"[a.jpg", "a.jpg", false},
      // Escapes take the next wildcard literally; a backslash before
      // anything else is a separator, and separators match each other.
      {"\\*.jpg", "*.jpg", true},
      {"\\*.jpg", "a.jpg", false},
      {"what\\?", "what?", true},
      {"what\\?", "whats", false},
      {"a\\[b]", "a[b]", true},
      {"pics\\cat.jpg", "pics/cat.jpg", true},
      {"pics/cat.jpg", "pics\\cat.jpg", true},
      {"pics[/]cat.jpg", "pics\\cat.jpg", true},
      {"trailing\\", "trailing/", true},
      // A directory selects what is below it.
      {"pics", "pics/cat.jpg", true},
      {"pics", "pics\\cat.jpg", true},
      {"pics", "picsx/cat.jpg", false},
      {"p*s", "pics/deep/cat.jpg", true},
      {"pics/deep", "pics/deep/cat.jpg", true},
      {"cat.jpg", "pics/cat.jpg", false},
      // One that ends in a separator is the directory alone, as tar's.
      {"holiday/beach/", "holiday/beach/a.jpg", true},
      {"holiday/beach/", "holiday/beach/deep/a.jpg", true},
      {"Holiday/Beach/", "holiday\\beach\\a.jpg", true},
      {"holiday\\beach\\", "holiday/beach/a.jpg", true},
      {"holiday/*/", "holiday/beach/a.jpg", true},
      {"holiday/beach//", "holiday/beach/a.jpg", true},
      {"holiday/beach/", "holiday/beach", false},
      {"holiday/beach/", "holiday/beachy/a.jpg", false},
      {"sun.jpg/", "sun.jpg", false},
      {"a\\\\", "a\\", true},
  };
  // The pattern and the name are streamed on failure, to tell which case broke.
  for (const Case& c : cases) {
    EXPECT_EQ(NamePattern(c.pattern).selects(c.name), c.selected)
        << "pattern '" << c.pattern << "', name '" << c.name << "'";
  }
  // matches needs the whole name to match, while selects would also take "pics/cat.jpg" through
  // its directory "pics".
  EXPECT_FALSE(NamePattern("pics").matches("pics/cat.jpg"));
}

TEST(NamePattern, LongNamesTakeNoExponentialTime) {
  const std::string name(40, 'a');
  // Fourteen stars against 40 'a's with a final 'b' that never matches. A matcher that tried every
  // split for each star would take exponential time here.
  EXPECT_FALSE(NamePattern("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b").selects(name));
}

TEST(NamePattern, SelectsInSlotOrderOnceAndNamesUnmatchedPatterns) {
  std::vector<PackItem> items(4);
  // "b.jpg" appears in slots 1 and 4, so both copies of a repeated name must be selected.
  const char* names[] = {"b.jpg", "a.jpg", "pics/c.png", "b.jpg"};
  for (int i = 0; i < 4; ++i) {
    items[static_cast<size_t>(i)].slot = i + 1;
    items[static_cast<size_t>(i)].name = names[i];
  }
  std::vector<std::string> unmatched;
  const std::vector<const PackItem*> selected = selectItems(
      items, {"*.png", "?.jpg", "b*", "*.gif", "d.jpg"}, &unmatched);
  std::vector<int> slots;
  for (const PackItem* item : selected) slots.push_back(item->slot);
  EXPECT_EQ(slots, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(unmatched, (std::vector<std::string>{"*.gif", "d.jpg"}));

  unmatched.clear();
  // An empty pattern list selects all four items.
  EXPECT_EQ(selectItems(items, {}, &unmatched).size(), 4u);
  EXPECT_EQ(selectItems(items, {"a.jpg"}, &unmatched).front()->slot, 2);
  // unmatched stays empty when every pattern chooses something.
  EXPECT_TRUE(unmatched.empty());
}

}  // namespace
}  // namespace unpack
}  // namespace scrpack
