// The data area as the packer lays it out: entries back to back from its
// start, each as long as its file where that fits within the pack's
// positions, else 0. scrunpack's check plans by the same rule.
#ifndef SCRPACK_FORMAT_DATA_LAYOUT_H_
#define SCRPACK_FORMAT_DATA_LAYOUT_H_

#include <cstdint>

#include "format/pack_format.h"

namespace scrpack {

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

}  // namespace scrpack

#endif  // SCRPACK_FORMAT_DATA_LAYOUT_H_
