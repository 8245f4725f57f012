/*
 * Checks Frame's ring scrolling and changed-row marks by reading the picture back in top-down
 * order through picture() and the marks through forEachChangedBand.
 */
#include "window/frame.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace scrpack {
namespace {

TEST(Frame, ScrollMovesRowsAndFillsOnlyWhenAsked) {
  Frame frame(4, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) frame.row(y)[x] = static_cast<uint32_t>(y);
  }
  // The origin moves to ring row 1, so rows 1 and 2 come to the top and the old top row, now at
  // the bottom, is filled with 9.
  frame.scrollUp(1, 9);
  EXPECT_EQ(frame.picture(),
            (std::vector<uint32_t>{1, 1, 1, 1, 2, 2, 2, 2, 9, 9, 9, 9}));
  frame.moveUp(4);  // a whole turn and one row more
  // 4 % 3 leaves 1, so the origin goes from 1 to 2 and the row of 1s comes to the bottom
  // unchanged.
  EXPECT_EQ(frame.picture(),
            (std::vector<uint32_t>{2, 2, 2, 2, 9, 9, 9, 9, 1, 1, 1, 1}))
      << "the freed row keeps what it held";
  // 5 is at least the height of 3, so fillAll paints every pixel.
  frame.scrollUp(5, 7);
  EXPECT_EQ(frame.picture(), std::vector<uint32_t>(12, 7));
}

TEST(Frame, MarksAreClippedToThePicture) {
  Frame frame(2, 5);
  // Clipped to rows 0 and 1; the next call marks row 4 alone.
  frame.markRows(-3, 1);
  frame.markRows(4, 9);
  frame.markRows(3, 2);  // empty
  std::vector<std::pair<int, int>> bands;
  frame.forEachChangedBand(
      [&bands](int first, int count) { bands.emplace_back(first, count); });
  EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{0, 2}, {4, 1}}));
}

}  // namespace
}  // namespace scrpack
