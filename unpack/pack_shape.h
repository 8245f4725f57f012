// What a pack's directory and length say about the file as a whole, before
// any entry is read: whether it is a pack that scrpack made at all, whether
// it was cut short, which entries lie outside it and how many of its bytes
// no entry describes. Pure logic: list, extract, sheet, show and check all
// judge a pack by it.
#ifndef SCRPACK_UNPACK_PACK_SHAPE_H_
#define SCRPACK_UNPACK_PACK_SHAPE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "reader/pack_reader.h"

namespace scrpack {
namespace unpack {

struct PackShape {
  // Why the file is no pack; empty when it may be one.
  std::string notAPack;
  // The pack's length, and the entries that start in the data area but
  // end past it: the pack was cut short.
  int64_t length = 0;
  std::vector<int> cutSlots;
  // The entries that lie outside the data area for another reason: a
  // negative size or a start before it.
  std::vector<int> outsideSlots;
  // The end of the last entry that starts in the data area (the data
  // area's start when there is none), and the bytes after it that no
  // entry describes: where scrpack puts its 32nd and later files.
  int64_t lastEnd = 0;
  int64_t undescribed = 0;
  // The bytes of the entries that lie wholly in the pack.
  int64_t heldBytes = 0;

  bool cut() const { return !cutSlots.empty(); }
  // Whether a reader loses entries: cut short or lying outside.
  bool losesEntries() const { return cut() || !outsideSlots.empty(); }
};

// Judges a pack of |length| bytes with the directory |items| (in slot
// order); |slotZeroUsed| when any of its first 48 bytes is set.
PackShape judgeShape(const std::vector<PackItem>& items, int64_t length,
                     bool slotZeroUsed);
inline PackShape judgeShape(const PackReader& pack) {
  return judgeShape(pack.items(), pack.length(), pack.slotZeroUsed());
}

// The slots as words: "slot 3", "slots 3 to 5", "slots 2, 4 and 6 to 8".
std::string slotList(const std::vector<int>& slots);

// One sentence each, for a pack that has the fault (empty otherwise):
// "the pack is cut short: it ends at byte 2000, before the end of slots 3
// to 5"; "12 bytes after the last entry's end at byte 1548 belong to no
// entry (...)"; "slot 4 lies outside the pack's data area".
std::string describeCut(const PackShape& shape);
std::string describeUndescribed(const PackShape& shape);
std::string describeOutside(const PackShape& shape);

// Why |item| lies outside a pack of |length| bytes, for the entry's own
// message: "the pack is cut short: it ends at byte 2000, before this
// entry's end at byte 2400"; empty when it lies in the data area.
std::string whyOutside(const PackItem& item, int64_t length);

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_PACK_SHAPE_H_
