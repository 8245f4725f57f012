#include "format/data_layout.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace scrpack {
namespace {

TEST(DataLayout, EntriesFollowEachOtherAndOneThatDoesNotFitTakesNoRoom) {
  struct Step {
    int64_t length;
    int64_t offset;  // where the entry is placed
    int32_t size;
  };
  const Step steps[] = {
      {10, kDirectoryLength, 10},
      {0, kDirectoryLength + 10, 0},  // a file not opened
      {INT32_MAX, kDirectoryLength + 10, 0},
      {5, kDirectoryLength + 10, 5},
      // Exactly up to the last position a field can describe.
      {INT32_MAX - (kDirectoryLength + 15), kDirectoryLength + 15,
       INT32_MAX - (kDirectoryLength + 15)},
      {1, INT32_MAX, 0},
  };
  DataLayout layout;
  for (const Step& step : steps) {
    EXPECT_EQ(layout.offset(), step.offset) << step.length;
    EXPECT_EQ(layout.place(step.length), step.size) << step.length;
  }
  EXPECT_EQ(layout.offset(), INT32_MAX);
}

}  // namespace
}  // namespace scrpack
