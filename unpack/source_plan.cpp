#include "unpack/source_plan.h"

#include <algorithm>
#include <cstring>

#include "format/pack_format.h"
#include "unpack/source_list.h"

namespace scrpack {
namespace unpack {

const char kRestName[] = "after-slot-31";

namespace {

// The list's own name below data/: no entry's file may take it.
constexpr char kListKey[] = "flist";
// Other names tried for one entry: more than a pack has entries.
constexpr size_t kMaxCandidates = 4 * kSlotCount;
// The byte that ends a list file wherever it stands.
constexpr char kEndOfList = '\x1A';

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string folded(std::string key, bool ignoresCase) {
  if (!ignoresCase) return key;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

// Whether |folder| is a folder on the way to |path| (both joined by '/').
bool onTheWay(const std::string& folder, const std::string& path) {
  return path.size() > folder.size() &&
         path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// What scrpack opens for a listed name below data/.
enum class PathKind { kFile, kFolder, kRefused };

struct ListedPath {
  PathKind kind = PathKind::kRefused;
  EntryPath path;
  std::string key;  // the path joined, folded where case does not count
  std::string refusal;
};

ListedPath listedPath(const std::string& listed, const SourceRules& rules) {
  ListedPath result;
  // The packer opens data/ + the name up to its first zero byte, so a
  // leading separator stays in data/ and "./" changes nothing.
  const std::string opened = listed.substr(0, listed.find('\0'));
  // A file below stands in for the last component: every component on
  // the way must be one that the system holds.
  const EntryPath probe = entryPath("./" + opened + "/x", rules.paths);
  if (!probe.refusal.empty()) {
    result.refusal = "its name " + probe.refusal;
    return result;
  }
  size_t last = opened.size();
  while (last > 0 && !isSeparator(opened[last - 1])) --last;
  const std::string tail = opened.substr(last);
  if (tail == "." && rules.paths == PathRules::kWindows) {
    result.refusal = "its name ends in a dot, which Windows drops";
    return result;
  }
  if (tail.empty() || tail == ".") {
    // data/ itself or a folder: never a file, so always size 0.
    result.kind = PathKind::kFolder;
    return result;
  }
  result.path = entryPath("./" + opened, rules.paths);
  if (!result.path.refusal.empty()) {
    result.refusal = "its name " + result.path.refusal;
    return result;
  }
  result.kind = PathKind::kFile;
  result.key = folded(joinedPath(result.path), rules.ignoresCase);
  return result;
}

// Names that scrpack stores as |stored|, the most likely first: the name
// itself, then with bytes after its 39th, then with letters in another
// case (the file's own name's letters first).
std::vector<std::string> candidateNames(const std::string& stored,
                                        const SourceRules& rules) {
  std::vector<std::string> names{stored};
  if (stored.size() == kStoredNameBytes) {
    for (int n = 2; names.size() < kMaxCandidates / 2; ++n) {
      names.push_back(stored + "~" + std::to_string(n));
    }
  }
  if (rules.ignoresCase) return names;
  const size_t end = std::min(stored.find('\0'), stored.size());
  size_t base = end;
  while (base > 0 && !isSeparator(stored[base - 1])) --base;
  std::vector<size_t> letters;
  for (size_t i = base; i < end; ++i) {
    if (stored[i] >= 'a' && stored[i] <= 'z') letters.push_back(i);
  }
  for (size_t i = 0; i < base; ++i) {
    if (stored[i] >= 'a' && stored[i] <= 'z') letters.push_back(i);
  }
  const size_t bits = std::min<size_t>(letters.size(), 16);
  for (uint32_t mask = 1; mask < (1u << bits) && names.size() < kMaxCandidates;
       ++mask) {
    std::string name = stored;
    for (size_t b = 0; b < bits; ++b) {
      if (mask & (1u << b)) name[letters[b]] -= 'a' - 'A';
    }
    names.push_back(name);
  }
  return names;
}

// A file of the source, or the list, under its key.
struct Claim {
  std::string key;
  const PackItem* item = nullptr;  // null for the list
};

class Planner {
 public:
  Planner(const SourceRules& rules, const SameBytes& sameBytes)
      : rules_(rules), sameBytes_(sameBytes) {
    claims_.push_back(Claim{folded(kListKey, rules.ignoresCase), nullptr});
  }

  SourcePlan run(const std::vector<PackItem>& items, int64_t length,
                 bool slotZeroUsed);

 private:
  bool refuse(int slot, const std::string& name, const std::string& reason) {
    plan_.refusedSlot = slot;
    plan_.refusedName = name;
    plan_.refusal = reason;
    return false;
  }
  bool checkLayout(const std::vector<PackItem>& items, int64_t length,
                   bool slotZeroUsed);
  bool checkName(const PackItem& item);
  // Finds a listed name for the entry whose file it can be; false when
  // there is none.
  bool place(const PackItem& item, std::string* listed);
  // What a file at |path| meets among the files planned so far.
  enum class Meet { kFree, kShared, kSameFile, kNearby };
  struct Meeting {
    Meet kind;
    std::string reason;  // why it cannot be that file
  };
  Meeting meet(const ListedPath& path, const PackItem& item) const;
  void claim(const ListedPath& path, const PackItem& item, int slot,
             int64_t offset, int64_t size);

  const SourceRules& rules_;
  const SameBytes& sameBytes_;
  std::vector<Claim> claims_;
  SourcePlan plan_;
  PackItem rest_;                   // the bytes after the last entry
  int64_t end_ = kDirectoryLength;  // the end of the last entry
};

bool Planner::checkLayout(const std::vector<PackItem>& items, int64_t length,
                          bool slotZeroUsed) {
  if (slotZeroUsed) {
    return refuse(0, "", "slot 0 holds bytes; scrpack never writes it");
  }
  int expectedSlot = 1;
  for (const PackItem& item : items) {
    const std::string at = std::to_string(item.offset);
    if (item.slot != expectedSlot) {
      return refuse(item.slot, item.name,
                    "comes after the empty slot " +
                        std::to_string(expectedSlot) +
                        "; scrpack fills the slots in order");
    }
    ++expectedSlot;
    if (item.name.size() > kStoredNameBytes) {
      return refuse(item.slot, item.name,
                    "its name fills the 40th byte of the name field, which "
                    "scrpack keeps zero");
    }
    if (item.size < 0) return refuse(item.slot, item.name, "its size is < 0");
    if (item.offset < end_) {
      return refuse(item.slot, item.name,
                    item.offset < kDirectoryLength
                        ? "starts at byte " + at + ", inside the directory"
                        : "starts at byte " + at +
                              ", inside the entry before it (out of order "
                              "or overlapping)");
    }
    if (item.offset > end_) {
      return refuse(item.slot, item.name,
                    "starts at byte " + at + ", leaving " +
                        std::to_string(item.offset - end_) +
                        " bytes before it that no entry holds");
    }
    if (fittedSize(item.offset, item.size) != item.size) {
      return refuse(item.slot, item.name,
                    "ends past the 2 GiB that scrpack packs");
    }
    end_ += item.size;
    if (end_ > length) {
      return refuse(item.slot, item.name,
                    "ends past the end of the pack: the pack is truncated");
    }
    if (item.name.empty() && item.size > 0) {
      return refuse(item.slot, item.name,
                    "has no name but " + std::to_string(item.size) +
                        " bytes; scrpack packs a blank line with size 0");
    }
  }
  const int64_t rest = length - end_;
  if (rest > 0 && items.size() + 1 < static_cast<size_t>(kSlotCount)) {
    return refuse(0, "",
                  std::to_string(rest) +
                      " bytes follow the last entry, which scrpack writes "
                      "only for names listed after the 31st");
  }
  if (rest > 0 && fittedSize(end_, rest) != rest) {
    return refuse(0, "",
                  "the bytes after the last entry end past the 2 GiB that "
                  "scrpack packs");
  }
  return true;
}

bool Planner::checkName(const PackItem& item) {
  const std::string& name = item.name;
  if (name.find('\n') != std::string::npos) {
    return refuse(item.slot, name,
                  "its name holds a line feed, which no list can hold");
  }
  if (name.find(kEndOfList) != std::string::npos) {
    return refuse(item.slot, name,
                  "its name holds the byte 0x1A, which ends a list");
  }
  if (storedName(lowerName(name)) != name) {
    return refuse(item.slot, name,
                  "its name holds a byte that scrpack lowers (a capital, or "
                  "a letter above 0x7F in this locale), so no listed name "
                  "is stored as it");
  }
  return true;
}

Planner::Meeting Planner::meet(const ListedPath& path,
                               const PackItem& item) const {
  for (const Claim& c : claims_) {
    const std::string whose =
        c.item ? "slot " + std::to_string(c.item->slot) : "the list";
    if (c.key == path.key) {
      if (c.item && c.item->size == item.size &&
          (item.size == 0 || sameBytes_(*c.item, item))) {
        return Meeting{Meet::kShared, std::string()};
      }
      return Meeting{Meet::kSameFile,
                     c.item
                         ? "same file as " + whose + ", which holds other bytes"
                         : "its file would be the list data/flist"};
    }
    if (onTheWay(c.key, path.key)) {
      return Meeting{Meet::kNearby,
                     "its file would lie below the file of " + whose};
    }
    if (onTheWay(path.key, c.key)) {
      return Meeting{Meet::kNearby,
                     "its file would have to be the folder of " + whose};
    }
  }
  return Meeting{Meet::kFree, std::string()};
}

void Planner::claim(const ListedPath& path, const PackItem& item, int slot,
                    int64_t offset, int64_t size) {
  claims_.push_back(Claim{path.key, &item});
  SourceFile file;
  file.path = path.path;
  file.slot = slot;
  file.offset = offset;
  file.size = size;
  plan_.files.push_back(file);
}

bool Planner::place(const PackItem& item, std::string* listed) {
  std::string firstReason;
  for (const std::string& name : candidateNames(item.name, rules_)) {
    if (storedName(lowerName(name)) != item.name) continue;
    const ListedPath path = listedPath(name, rules_);
    std::string reason = path.refusal;
    if (path.kind == PathKind::kFolder) {
      // A folder, or data/ itself, is never opened as a file.
      if (item.size == 0) {
        *listed = name;
        return true;
      }
      reason = "its name is that of a folder, which scrpack packs with size 0";
    } else if (path.kind == PathKind::kFile) {
      const Meeting meeting = meet(path, item);
      // A size-0 entry on the way to a file, or below one, is never opened
      // as a file either: it needs no file of its own.
      const bool fits = meeting.kind == Meet::kFree ||
                        meeting.kind == Meet::kShared ||
                        (item.size == 0 && meeting.kind == Meet::kNearby);
      if (fits) {
        if (meeting.kind == Meet::kFree) {
          claim(path, item, item.slot, item.offset, item.size);
        }
        *listed = name;
        return true;
      }
      reason = meeting.reason;
    }
    if (firstReason.empty()) firstReason = reason;
  }
  return refuse(
      item.slot, item.name,
      firstReason + (rules_.ignoresCase
                         ? "; no other name is stored as it here, where "
                           "case does not tell files apart"
                         : "; no other name that is stored as it can be a "
                           "file of its own"));
}

SourcePlan Planner::run(const std::vector<PackItem>& items, int64_t length,
                        bool slotZeroUsed) {
  if (!checkLayout(items, length, slotZeroUsed)) return plan_;
  for (const PackItem& item : items) {
    if (!checkName(item)) return plan_;
  }
  std::vector<std::string> names(items.size());
  // Entries with bytes first: a size-0 one needs no file, so it takes what
  // the others leave.
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < items.size(); ++i) {
      const PackItem& item = items[i];
      if ((item.size > 0) != (round == 0) || item.name.empty()) continue;
      if (!place(item, &names[i])) return plan_;
    }
  }
  const int64_t rest = length - end_;
  if (rest > 0) {
    // Listed after the 31st entry, its name only needs a file of its own.
    rest_.slot = kRestSlot;
    rest_.offset = static_cast<int32_t>(end_);
    rest_.size = static_cast<int32_t>(rest);
    for (int n = 1;; ++n) {
      const std::string name =
          n == 1 ? kRestName : kRestName + std::string("~") + std::to_string(n);
      const ListedPath path = listedPath(name, rules_);
      if (meet(path, rest_).kind != Meet::kFree) continue;
      claim(path, rest_, kRestSlot, end_, rest);
      names.push_back(name);
      break;
    }
  }
  std::stable_sort(
      plan_.files.begin(), plan_.files.end(),
      [](const SourceFile& a, const SourceFile& b) { return a.slot < b.slot; });
  plan_.list = listText(names);
  // The list must give these names back as the packer reads it.
  const std::vector<std::string> read = listedNames(plan_.list);
  for (size_t i = 0; i < std::max(names.size(), read.size()); ++i) {
    if (i >= read.size() || i >= names.size() || read[i] != names[i]) {
      const bool entry = i < items.size();
      refuse(entry ? items[i].slot : kRestSlot, entry ? items[i].name : "",
             "no list gives its name back as it is");
      plan_.files.clear();
      plan_.list.clear();
      return plan_;
    }
  }
  plan_.names = names;
  return plan_;
}

}  // namespace

SourcePlan planSource(const std::vector<PackItem>& items, int64_t length,
                      bool slotZeroUsed, const SourceRules& rules,
                      const SameBytes& sameBytes) {
  Planner planner(rules, sameBytes);
  return planner.run(items, length, slotZeroUsed);
}

}  // namespace unpack
}  // namespace scrpack
