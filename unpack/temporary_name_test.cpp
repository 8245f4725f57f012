/*
 * Checks that temporaryName builds a hidden name from the file's name, the process and the
 * attempt, and that isTemporaryName accepts that name but no nearby form an entry could have.
 */
#include "unpack/temporary_name.h"

#include <gtest/gtest.h>

#include <string>

namespace scrpack {
namespace unpack {
namespace {

TEST(TemporaryName, HiddenBesideTheNameAndFoundAgain) {
  const std::string made = temporaryName("sun.jpg", 4242, 3);
  EXPECT_EQ(made, ".sun.jpg.4242-3.scrunpack-part");
  EXPECT_TRUE(isTemporaryName(made));
  // An entry of any name is never taken for one of ours.
  const char* const others[] = {"sun.jpg",
                                ".sun.jpg",
                                ".scrunpack-part",
                                "..scrunpack-part",
                                ".a.-1.scrunpack-part",
                                ".a.1-.scrunpack-part",
                                ".a.1x2.scrunpack-part",
                                "a.1-2.scrunpack-part",
                                ".a.12.scrunpack-part",
                                ".a.1-2.scrunpack-part.jpg"};
  // Each is rejected for its own reason: no leading dot, nothing between the dots, a missing or
  // non-digit number around the dash, no dash, or text after the suffix.
  for (const char* other : others) {
    EXPECT_FALSE(isTemporaryName(other)) << other;
  }
}

TEST(TemporaryName, ALongNameIsCutOutsideItsCharacters) {
  // 100 two-byte characters: the cut may not split one.
  std::string name;
  for (int i = 0; i < 100; ++i) name += "\xC3\xA9";
  const std::string made = temporaryName(name, 1, 0);
  EXPECT_LE(made.size(), 200u);
  EXPECT_TRUE(isTemporaryName(made));
  // The kept part runs from after the leading dot up to ".1-0". The 200 bytes are cut to 160, a
  // character boundary, so the length is even and the part is a prefix of the name.
  const std::string kept = made.substr(1, made.find(".1-0") - 1);
  EXPECT_EQ(kept.size() % 2, 0u);
  EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
}

}  // namespace
}  // namespace unpack
}  // namespace scrpack
