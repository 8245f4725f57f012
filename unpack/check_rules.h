// What `scrunpack check` finds wrong with a pack: problems that make a
// reader go wrong or that the packer never writes, and warnings about
// packs that are sound but likely not what was meant.
#ifndef SCRPACK_UNPACK_CHECK_RULES_H_
#define SCRPACK_UNPACK_CHECK_RULES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reader/pack_reader.h"

namespace scrpack {
namespace unpack {

enum class Severity { kProblem, kWarning };

struct Finding {
  Severity severity = Severity::kProblem;
  int slot = 0;  // 0: the pack as a whole
  std::string message;
};

// Everything the pack itself shows, as problems: first what the pack is as
// a whole (no pack at all, cut short, bytes that no entry describes after
// the last one: see pack_shape.h), then entries outside the data area,
// overlapping entries, entries not laid back to back from byte 1536,
// duplicate names and empty slots before used ones. The entries' contents
// are judged as pictures by checkPictures (entry_pictures.h).
std::vector<Finding> checkPack(PackReader& pack);

// An entry as the packer would write it from the list now. A line after
// the 31st has no slot: its file's bytes follow the last entry's.
struct PlannedEntry {
  int slot = 0;            // the list's line, which is the slot up to 31
  std::string listedName;  // the name as the list gives it
  std::string storedName;  // as PackItem::name holds it
  int32_t offset = 0;
  int32_t size = 0;
};

// Gives the current contents of a planned entry's file; false when it
// cannot be read.
using PlannedContents =
    std::function<bool(const PlannedEntry&, std::vector<unsigned char>*)>;

// Problems for every entry that is missing from the pack, extra in it, or
// different from |plan| in its name, size, contents or (beyond what the
// sizes before it explain) offset; and for the first file after the 31st
// line whose bytes differ from the pack's after its last entry, or bytes
// there that no listed file accounts for.
std::vector<Finding> compareWithPlan(PackReader& pack,
                                     const std::vector<PlannedEntry>& plan,
                                     const PlannedContents& contents);

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_CHECK_RULES_H_
