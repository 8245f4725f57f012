// The packing run: the tool's whole life from the status output's opening
// to its closing. See README.md for the pack layout.
#ifndef SCRPACK_PACK_PACKING_RUN_H_
#define SCRPACK_PACK_PACKING_RUN_H_

namespace scrpack {

class StatusOutput;

extern const char kFinalLine[];  // "Jpeg files are packed to velkoscr"
constexpr int kFinalPauseMs = 1500;
// After problem lines in the window, the last line, and the longest wait
// for a key: an unattended run still ends.
extern const char kHoldLine[];  // "Press a key or close this window to end"
constexpr int kHoldPauseMs = 60000;

// Builds "velkoscr" from the list in the working directory, showing every
// name through |status|. Goes on past every file-system failure, and says
// each one that leaves the pack other than the list names in a problem
// line (pack/problems.h). Ends with kFinalLine when the new pack took the
// old one's place, and the final pause; in the window, problem lines hold
// it until a key comes. Returns the exit status.
int runPacking(StatusOutput& status);

}  // namespace scrpack

#endif  // SCRPACK_PACK_PACKING_RUN_H_
