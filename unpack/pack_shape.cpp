/*
 * Judges a pack from its directory items and length alone, then puts the verdict into words.
 * judgeShape sorts each item as lying outside the data area, cut short by the pack's end, or held
 * whole, and records where the last entry ends and how many bytes after it no entry covers.
 * slotList turns the cut and outside slot numbers into runs of words for describeCut and
 * describeOutside, while whyOutside gives the same tests for one entry.
 */
#include "unpack/pack_shape.h"

#include <algorithm>

#include "format/pack_format.h"

namespace scrpack {
namespace unpack {

PackShape judgeShape(const std::vector<PackItem>& items, int64_t length,
                     bool slotZeroUsed) {
  PackShape shape;
  shape.length = length;
  // scrpack never writes slot 0: a file whose first bytes are set is
  // something else, however its other bytes read as entries.
  if (slotZeroUsed) {
    shape.notAPack =
        "not a pack: its first 48 bytes (slot 0) are not all zero, and "
        "scrpack always leaves them zero";
  }
  // Starting at the data area's start means an empty directory leaves every byte after it
  // undescribed.
  shape.lastEnd = kDirectoryLength;
  for (const PackItem& item : items) {
    const int64_t offset = item.offset;
    const int64_t end = offset + item.size;
    // A negative offset fails this test too; such items never move lastEnd or heldBytes.
    if (offset < kDirectoryLength || item.size < 0) {
      shape.outsideSlots.push_back(item.slot);
      continue;
    }
    // A cut entry still moves lastEnd, so length - lastEnd can go negative and is clamped below:
    // three 100-byte entries from 1536 in an 1800-byte pack give lastEnd 1836 and undescribed 0.
    shape.lastEnd = std::max(shape.lastEnd, end);
    if (end > length) {
      shape.cutSlots.push_back(item.slot);
    } else {
      shape.heldBytes += item.size;
    }
  }
  shape.undescribed = std::max<int64_t>(0, length - shape.lastEnd);
  return shape;
}

std::string slotList(const std::vector<int>& slots) {
  std::vector<std::string> runs;
  // Expects ascending slots, as judgeShape gives them; each pass takes one run of consecutive
  // numbers, so {2, 4, 6, 7, 8} gives 2, 4 and 6 to 8.
  for (size_t i = 0; i < slots.size();) {
    size_t last = i;
    while (last + 1 < slots.size() && slots[last + 1] == slots[last] + 1) {
      ++last;
    }
    runs.push_back(std::to_string(slots[i]) +
                   (last > i ? " to " + std::to_string(slots[last]) : ""));
    i = last + 1;
  }
  const bool several = slots.size() > 1;
  std::string text = several ? "slots " : "slot ";
  for (size_t i = 0; i < runs.size(); ++i) {
    if (i > 0) text += i + 1 == runs.size() ? " and " : ", ";
    text += runs[i];
  }
  return text;
}

std::string describeCut(const PackShape& shape) {
  if (!shape.cut()) return "";
  return "the pack is cut short: it ends at byte " +
         std::to_string(shape.length) + ", before the end of " +
         slotList(shape.cutSlots);
}

std::string describeUndescribed(const PackShape& shape) {
  if (shape.undescribed == 0) return "";
  return std::to_string(shape.undescribed) +
         (shape.undescribed == 1 ? " byte" : " bytes") +
         " after the last entry's end at byte " +
         std::to_string(shape.lastEnd) +
         " belong to no entry (scrpack puts its 32nd and later files there)";
}

std::string describeOutside(const PackShape& shape) {
  if (shape.outsideSlots.empty()) return "";
  return slotList(shape.outsideSlots) +
         (shape.outsideSlots.size() == 1 ? " lies" : " lie") +
         " outside the pack's data area";
}

std::string whyOutside(const PackItem& item, int64_t length) {
  const int64_t end = int64_t{item.offset} + item.size;
  if (item.size < 0)
    return "its size is negative (" + std::to_string(item.size) + ")";
  // Checked before the directory test, which a negative offset would also fail, so that it gets
  // its own reason.
  if (item.offset < 0) {
    return "its offset is negative (" + std::to_string(item.offset) + ")";
  }
  if (item.offset < kDirectoryLength) {
    return "it starts at byte " + std::to_string(item.offset) +
           ", inside the pack's directory";
  }
  if (end > length) {
    return "the pack is cut short: it ends at byte " + std::to_string(length) +
           ", before this entry's end at byte " + std::to_string(end);
  }
  return "";
}

}  // namespace unpack
}  // namespace scrpack
