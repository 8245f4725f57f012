#include "unpack/check_rules.h"

#include <algorithm>
#include <map>

#include "format/pack_format.h"
#include "unpack/name_text.h"
#include "unpack/pack_shape.h"

namespace scrpack {
namespace unpack {
namespace {

std::string label(const PackItem& item) {
  return "slot " + std::to_string(item.slot) + " " + shownName(item.name);
}

class Findings {
 public:
  void problem(int slot, const std::string& message) {
    list_.push_back({Severity::kProblem, slot, message});
  }
  std::vector<Finding> take() { return std::move(list_); }

 private:
  std::vector<Finding> list_;
};

int64_t endOf(const PackItem& item) {
  return int64_t{item.offset} + int64_t{item.size};
}

void checkPlace(const PackItem& item, Findings* out) {
  const std::string at = label(item);
  if (item.offset < 0) {
    out->problem(item.slot,
                 at + ": negative offset " + std::to_string(item.offset));
  } else if (item.offset < kDirectoryLength) {
    out->problem(item.slot, at + ": starts at byte " +
                                std::to_string(item.offset) +
                                ", inside the directory");
  }
  if (item.size < 0) {
    out->problem(item.slot,
                 at + ": negative size " + std::to_string(item.size));
  }
}

void checkOverlaps(const std::vector<PackItem>& items, Findings* out) {
  for (size_t i = 0; i < items.size(); ++i) {
    for (size_t j = i + 1; j < items.size(); ++j) {
      const PackItem& a = items[i];
      const PackItem& b = items[j];
      if (a.size <= 0 || b.size <= 0 || a.offset < 0 || b.offset < 0) continue;
      const int64_t start = std::max<int64_t>(a.offset, b.offset);
      const int64_t end = std::min(endOf(a), endOf(b));
      if (start < end) {
        out->problem(b.slot, label(b) + ": overlaps " + label(a) +
                                 " in bytes " + std::to_string(start) + " to " +
                                 std::to_string(end - 1));
      }
    }
  }
}

// The packer lays the entries back to back from the data area's start, in
// slot order, from slot 1 without gaps. After an entry that lies outside
// the data area (reported for what it is) the next one's start is not
// judged: no place is expected of it.
void checkSequence(const PackReader& pack, Findings* out) {
  int64_t expected = kDirectoryLength;
  bool known = true;
  int expectedSlot = 1;
  for (const PackItem& item : pack.items()) {
    if (item.slot != expectedSlot) {
      out->problem(expectedSlot, "slot " + std::to_string(expectedSlot) +
                                     " is empty, but later slots hold entries");
    }
    expectedSlot = item.slot + 1;
    if (known && item.offset != expected) {
      out->problem(item.slot, label(item) + ": starts at byte " +
                                  std::to_string(item.offset) + ", expected " +
                                  std::to_string(expected) +
                                  (expected == kDirectoryLength
                                       ? " where the data area begins"
                                       : " where the entry before it ends"));
    }
    known = item.offset >= kDirectoryLength && item.size >= 0;
    expected = endOf(item);
  }
}

// Every entry that a reader looking for its own name does not reach is a
// problem: a name that holds capitals or 40 bytes, or one stored by an
// earlier entry already, exactly or as the reader looks names up.
void checkNames(const PackReader& pack, Findings* out) {
  for (const PackItem& item : pack.items()) {
    const PackItem* found = pack.find(item.name);
    if (!found) {
      // The packer lowers A-Z and keeps the field's last byte zero; a
      // reader looks names up the same way.
      out->problem(item.slot, label(item) +
                                  ": a reader cannot find it by its name, "
                                  "which holds capitals or " +
                                  std::to_string(kEntryNameSize) + " bytes");
    } else if (found != &item) {
      const std::string earlier = std::to_string(found->slot);
      out->problem(
          item.slot,
          label(item) +
              (found->name == item.name
                   ? ": same name as slot " + earlier
                   : ": looked up, its name leads to slot " + earlier) +
              "; a reader finds only slot " + earlier);
    }
  }
}

void compareEntry(PackReader& pack, const PackItem& item,
                  const PlannedEntry& want, int64_t shift,
                  const PlannedContents& contents, Findings* out) {
  const int slot = item.slot;
  if (item.name != want.storedName) {
    out->problem(slot, label(item) + ": different name; the list gives " +
                           shownName(want.listedName));
  } else if (int64_t{item.offset} + shift != want.offset) {
    out->problem(slot, label(item) + ": offset " + std::to_string(item.offset) +
                           " and size " + std::to_string(item.size) +
                           "; the packer would write offset " +
                           std::to_string(want.offset) + " and size " +
                           std::to_string(want.size));
  } else if (item.size != want.size) {
    out->problem(slot, label(item) + ": size " + std::to_string(item.size) +
                           "; the listed file has " +
                           std::to_string(want.size) + " bytes now");
  } else if (want.size > 0 && pack.inRange(item)) {
    std::vector<unsigned char> packed;
    std::vector<unsigned char> file;
    if (pack.read(item, &packed) != PackError::kNone ||
        !contents(want, &file) || packed != file) {
      out->problem(slot, label(item) +
                             ": different contents from the "
                             "listed file");
    }
  }
}

// The files listed after the 31st line have no entry: the packer puts their
// bytes one after the other after the last entry's. Each is compared with
// its place there, up to the first that differs: after it, nothing tells
// where the next one's bytes begin.
void compareTail(PackReader& pack, const std::vector<const PlannedEntry*>& tail,
                 const PlannedContents& contents, Findings* out) {
  int64_t at = judgeShape(pack).lastEnd;
  for (const PlannedEntry* entry : tail) {
    const std::string what = "line " + std::to_string(entry->slot) + " " +
                             shownName(entry->listedName) +
                             " (no slot; its bytes follow the last "
                             "entry's)";
    const int64_t end = at + entry->size;
    if (end > pack.length() || end > kMaxPackPosition) {
      out->problem(0, what + ": the pack ends at byte " +
                          std::to_string(pack.length()) +
                          ", before its end at byte " + std::to_string(end));
      return;
    }
    PackItem place;
    place.offset = static_cast<int32_t>(at);
    place.size = entry->size;
    std::vector<unsigned char> packed;
    std::vector<unsigned char> file;
    if (entry->size > 0 && (pack.read(place, &packed) != PackError::kNone ||
                            !contents(*entry, &file) || packed != file)) {
      out->problem(0, what + ": different from the pack's bytes " +
                          std::to_string(at) + " to " +
                          std::to_string(end - 1));
      return;
    }
    at = end;
  }
  // Where the list is short, the directory pass's entries of the later
  // names outlast the files' bytes.
  const int64_t end =
      std::max(at, int64_t{kSlotSize} * (tail.back()->slot + 1));
  if (pack.length() > end) {
    out->problem(0, std::to_string(pack.length() - end) +
                        " bytes after the listed files' end at byte " +
                        std::to_string(end) + " belong to no file of the list");
  }
}

}  // namespace

std::vector<Finding> checkPack(PackReader& pack) {
  Findings out;
  // What the pack is as a whole comes first.
  const PackShape shape = judgeShape(pack);
  for (const std::string& verdict :
       {shape.notAPack, describeCut(shape), describeUndescribed(shape)}) {
    if (!verdict.empty()) out.problem(0, verdict);
  }
  for (const PackItem& item : pack.items()) checkPlace(item, &out);
  checkOverlaps(pack.items(), &out);
  checkSequence(pack, &out);
  checkNames(pack, &out);
  std::vector<Finding> findings = out.take();
  // Problems first, each kind in slot order.
  std::stable_sort(
      findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return a.severity != b.severity ? a.severity == Severity::kProblem
                                        : a.slot < b.slot;
      });
  return findings;
}

std::vector<Finding> compareWithPlan(PackReader& pack,
                                     const std::vector<PlannedEntry>& plan,
                                     const PlannedContents& contents) {
  Findings out;
  std::map<int, const PackItem*> items;
  for (const PackItem& item : pack.items()) items[item.slot] = &item;
  std::map<int, const PlannedEntry*> planned;
  std::vector<const PlannedEntry*> tail;
  for (const PlannedEntry& entry : plan) {
    if (entry.slot < kSlotCount) {
      planned[entry.slot] = &entry;
    } else {
      tail.push_back(&entry);
    }
  }
  // How far the sizes of earlier entries move the later ones: a file whose
  // length changed is one difference, not one for every entry after it.
  int64_t shift = 0;
  for (int slot = 1; slot < kSlotCount; ++slot) {
    const PackItem* item = items.count(slot) ? items[slot] : nullptr;
    const PlannedEntry* want = planned.count(slot) ? planned[slot] : nullptr;
    if (!item && !want) continue;
    if (!item) {
      out.problem(slot, "slot " + std::to_string(slot) +
                            ": missing entry for the listed file " +
                            shownName(want->listedName));
      continue;
    }
    if (!want) {
      out.problem(slot, label(*item) +
                            ": extra entry; the list has no file "
                            "for it");
      continue;
    }
    compareEntry(pack, *item, *want, shift, contents, &out);
    shift += int64_t{want->size} - item->size;
  }
  if (!tail.empty()) compareTail(pack, tail, contents, &out);
  return out.take();
}

}  // namespace unpack
}  // namespace scrpack
