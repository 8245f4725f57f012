/*
 * Checks pack_shape against hand-built directories: a table of directories and lengths with the
 * groups and byte counts each must produce, the exact sentence from each describer, slotList's
 * wording of runs, and whyOutside's reason for each kind of lost entry. item() builds a PackItem
 * whose name follows its slot.
 */
#include "unpack/pack_shape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scrpack {
namespace unpack {
namespace {

PackItem item(int slot, int32_t offset, int32_t size) {
  PackItem i;
  i.slot = slot;
  i.name = "e" + std::to_string(slot);
  i.offset = offset;
  i.size = size;
  return i;
}

// Three entries of 100 bytes back to back, as the packer lays them:
// 1536 + 300 bytes.
const std::vector<PackItem> kThree = {item(1, 1536, 100), item(2, 1636, 100),
                                      item(3, 1736, 100)};

TEST(PackShape, JudgesThePackFromItsDirectoryAndLength) {
  struct Case {
    const char* what;
    std::vector<PackItem> items;
    int64_t length;
    bool slotZeroUsed;
    bool notAPack;
    std::vector<int> cut;
    std::vector<int> outside;
    int64_t undescribed;
    int64_t held;
  };
  // The data area starts at byte 1536 here. A length of 1636 ends exactly at entry 1's end, so
  // entries 2 and 3 are cut and 100 bytes are held. The far entry's end, 2147483600, is summed in
  // 64 bits and so counts as cut rather than wrapping. Slot 0 being set adds notAPack but leaves
  // the counts as for a whole pack.
  const Case cases[] = {
      {"whole", kThree, 1836, false, false, {}, {}, 0, 300},
      {"empty", {}, 1536, false, false, {}, {}, 0, 0},
      {"slot 0 set: no pack", kThree, 1836, true, true, {}, {}, 0, 300},
      {"cut inside the last", kThree, 1800, false, false, {3}, {}, 0, 200},
      {"cut at an entry's end", kThree, 1636, false, false, {2, 3}, {}, 0, 100},
      {"cut right after the directory",
       kThree,
       1536,
       false,
       false,
       {1, 2, 3},
       {},
       0,
       0},
      {"trailing bytes", kThree, 1836 + 5000, false, false, {}, {}, 5000, 300},
      {"bytes after an empty directory", {}, 1540, false, false, {}, {}, 4, 0},
      {"an entry far past the end",
       {item(1, 1536, 100), item(2, 2147483000, 600)},
       2320,
       false,
       false,
       {2},
       {},
       0,
       100},
      {"negative size and an entry in the directory",
       {item(1, 1536, -50), item(2, 100, 10), item(3, 1536, 100)},
       1636,
       false,
       false,
       {},
       {1, 2},
       0,
       100},
  };
  // losesEntries is checked against the expected groups rather than a column of its own.
  for (const Case& c : cases) {
    const PackShape shape = judgeShape(c.items, c.length, c.slotZeroUsed);
    EXPECT_EQ(!shape.notAPack.empty(), c.notAPack) << c.what;
    EXPECT_EQ(shape.cutSlots, c.cut) << c.what;
    EXPECT_EQ(shape.outsideSlots, c.outside) << c.what;
    EXPECT_EQ(shape.undescribed, c.undescribed) << c.what;
    EXPECT_EQ(shape.heldBytes, c.held) << c.what;
    EXPECT_EQ(shape.losesEntries(), !c.cut.empty() || !c.outside.empty())
        << c.what;
  }
}

TEST(PackShape, SaysEachVerdictInWords) {
  EXPECT_EQ(judgeShape(kThree, 1836, true).notAPack,
            "not a pack: its first 48 bytes (slot 0) are not all zero, and "
            "scrpack always leaves them zero");
  EXPECT_EQ(describeCut(judgeShape(kThree, 1636, false)),
            "the pack is cut short: it ends at byte 1636, before the end of "
            "slots 2 to 3");
  // One byte past the last entry takes the singular "byte".
  EXPECT_EQ(describeUndescribed(judgeShape(kThree, 1837, false)),
            "1 byte after the last entry's end at byte 1836 belong to no "
            "entry (scrpack puts its 32nd and later files there)");
  // A negative size alone puts slot 1 outside, though its offset is in the data area.
  EXPECT_EQ(describeOutside(judgeShape({item(1, 1536, -50)}, 1536, false)),
            "slot 1 lies outside the pack's data area");
  // A whole pack gives empty text from every describer and an empty notAPack.
  for (const std::string& none :
       {describeCut(judgeShape(kThree, 1836, false)),
        describeUndescribed(judgeShape(kThree, 1836, false)),
        describeOutside(judgeShape(kThree, 1836, false)),
        judgeShape(kThree, 1836, false).notAPack}) {
    EXPECT_EQ(none, "");
  }
}

TEST(PackShape, SlotListsReadAsWords) {
  const std::pair<std::vector<int>, const char*> cases[] = {
      {{3}, "slot 3"},
      {{3, 4, 5}, "slots 3 to 5"},
      {{2, 4}, "slots 2 and 4"},
      {{2, 4, 6, 7, 8}, "slots 2, 4 and 6 to 8"},
  };
  for (const auto& c : cases) EXPECT_EQ(slotList(c.first), c.second);
}

TEST(PackShape, EachLostEntryGetsItsOwnReason) {
  const std::pair<PackItem, const char*> cases[] = {
      {item(1, 1536, 100), ""},
      {item(1, 1536, -50), "its size is negative (-50)"},
      {item(1, -8, 10), "its offset is negative (-8)"},
      {item(1, 100, 10), "it starts at byte 100, inside the pack's directory"},
      {item(1, 1600, 100),
       "the pack is cut short: it ends at byte 1636, before this entry's end "
       "at byte 1700"},
  };
  // Every reason is judged against a 1636-byte pack; the last entry starts in the data area but
  // ends at 1700.
  for (const auto& c : cases) EXPECT_EQ(whyOutside(c.first, 1636), c.second);
}

}  // namespace
}  // namespace unpack
}  // namespace scrpack
