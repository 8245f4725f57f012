// The packing run: the tool's whole life from the status output's opening
// to its closing. See README.md for the pack layout.
#ifndef SCRPACK_PACK_PACKING_RUN_H_
#define SCRPACK_PACK_PACKING_RUN_H_

#include <cstdint>
#include <string>

#include "format/pack_format.h"

namespace scrpack {

class StatusOutput;

extern const char kPackPath[];   // "velkoscr"
extern const char kFinalLine[];  // "Jpeg files are packed to velkoscr"
constexpr int kFinalPauseMs = 1500;
// After problem lines in the window, the last line, and the longest wait
// for a key: an unattended run still ends.
extern const char kHoldLine[];  // "Press a key or close this window to end"
constexpr int kHoldPauseMs = 60000;

// The exit statuses of a run.
constexpr int kExitPacked = 0;    // no problem line was shown
constexpr int kExitProblems = 1;  // at least one problem line was shown

// Whether the directory pass opens a listed name's file at all: not for a
// name that the list reader cut for its length or misread, nor for an
// empty one.
inline bool opensInput(const std::string& name, bool cut, bool misread) {
  return !cut && !misread && !name.empty();
}

// The data area as the directory pass lays it out: entries back to back
// from its start, each as long as its file where that fits within the
// pack's positions, else 0. scrunpack's check plans by the same rule.
class DataLayout {
 public:
  // Where the next entry starts.
  int64_t offset() const { return offset_; }
  // The next entry's size for a file of |length| bytes (0 for one not
  // opened), and moves past it.
  int32_t place(int64_t length) {
    const int32_t size = fittedSize(offset_, length);
    offset_ += size;
    return size;
  }

 private:
  int64_t offset_ = kDirectoryLength;
};

// Builds "velkoscr" from the list in the working directory, showing every
// name through |status|. Goes on past every file-system failure, and says
// each one that leaves the pack other than the list names in a problem
// line (pack/problems.h). Ends with kFinalLine when the new pack took the
// old one's place, and the final pause; in the window, problem lines hold
// it until a key comes. Returns the exit status.
int runPacking(StatusOutput& status);

}  // namespace scrpack

#endif  // SCRPACK_PACK_PACKING_RUN_H_
