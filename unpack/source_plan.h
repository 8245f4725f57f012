// The way back from a pack to the folder that makes it: the files under
// data/ and the list data/flist from which scrpack, started beside data/,
// writes the same pack byte for byte; or why no such folder exists. Works
// from the pack's directory and length alone and touches no file.
#ifndef SCRPACK_UNPACK_SOURCE_PLAN_H_
#define SCRPACK_UNPACK_SOURCE_PLAN_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reader/pack_reader.h"
#include "unpack/entry_path.h"

namespace scrpack {
namespace unpack {

// What the file system that the source goes to can hold.
struct SourceRules {
  PathRules paths = PathRules::kPosix;
  bool ignoresCase = false;  // "A.JPG" and "a.jpg" are one file
};

// The slot that stands for the bytes after the last entry, which scrpack
// writes for the names listed after the 31st.
constexpr int kRestSlot = 32;
// The name the file of those bytes gets, made unique by a number when an
// entry's file has it.
extern const char kRestName[];

// One file to write below data/: the pack's bytes from |offset| on.
struct SourceFile {
  EntryPath path;  // below data/
  int slot = 0;    // the first entry that the file holds, or kRestSlot
  int64_t offset = 0;
  int64_t size = 0;
};

struct SourcePlan {
  // Why the pack cannot be rebuilt, and the slot it concerns (0 for slot 0
  // or the pack as a whole); an empty reason when it can.
  int refusedSlot = 0;
  std::string refusedName;
  std::string refusal;
  std::vector<SourceFile> files;   // in slot order, each path once
  std::vector<std::string> names;  // the list's names, in order
  std::string list;                // the bytes of data/flist
};

// Whether the bytes of two entries are equal: equal twins share one file.
using SameBytes = std::function<bool(const PackItem&, const PackItem&)>;

// Plans the source of a pack of |length| bytes with the directory
// |items| (PackReader::items()). Entries with the same stored name get
// names that lower and cut to it (another case, or other bytes after the
// 39th) where their bytes differ; equal ones are listed under one name.
// Refuses a pack that scrpack cannot have made, and one whose names this
// system or the list cannot hold.
SourcePlan planSource(const std::vector<PackItem>& items, int64_t length,
                      bool slotZeroUsed, const SourceRules& rules,
                      const SameBytes& sameBytes);

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_SOURCE_PLAN_H_
