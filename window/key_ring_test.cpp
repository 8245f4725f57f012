/*
 * Fills key rings past capacity and checks which codes stay and how the key-entered mark behaves.
 */
#include "window/key_ring.h"

#include <gtest/gtest.h>

namespace scrpack {
namespace {

// The console's ring: all slots but one hold codes, the oldest dropped.
TEST(KeyRing, HoldsAllButOneSlotAndDropsTheOldest) {
  KeyRing<512> ring;
  for (uint32_t code = 0; code < 600; ++code) ring.enter(code);
  ASSERT_EQ(ring.size(), 511u);
  // Of 600 codes the newest 511 stay, so codes 0 to 88 are dropped and the oldest held is 89.
  EXPECT_EQ(ring.at(0), 89u);
  EXPECT_EQ(ring.at(510), 599u);
}

TEST(KeyRing, HoldsFifteenOfSixteenAndDropsTheOldest) {
  KeyRing<16> ring;
  EXPECT_FALSE(ring.testAndClear());
  for (uint32_t code = 1; code <= 20; ++code) ring.enter(code);
  ASSERT_EQ(ring.size(), 15u);
  // Of codes 1 to 20 the newest 15 stay, the oldest being 6.
  EXPECT_EQ(ring.at(0), 6u);
  EXPECT_EQ(ring.at(14), 20u);
  EXPECT_TRUE(ring.testAndClear());
  EXPECT_FALSE(ring.testAndClear()) << "the test clears the mark";
  EXPECT_EQ(ring.size(), 15u) << "codes stay after a test";
}

}  // namespace
}  // namespace scrpack
