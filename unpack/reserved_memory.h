// Address space for a buffer that grows without a copy: reserved whole at
// the start, and taking memory only for the bytes that are used.
#ifndef SCRPACK_UNPACK_RESERVED_MEMORY_H_
#define SCRPACK_UNPACK_RESERVED_MEMORY_H_

#include <cstddef>

namespace scrpack {
namespace unpack {

class ReservedMemory {
 public:
  // Reserves |capacity| bytes; data() is null when the system would not.
  explicit ReservedMemory(size_t capacity);
  ~ReservedMemory();
  ReservedMemory(const ReservedMemory&) = delete;
  ReservedMemory& operator=(const ReservedMemory&) = delete;

  unsigned char* data() const { return data_; }
  size_t capacity() const { return capacity_; }
  // Makes the first |size| bytes (at most the capacity) ready to be
  // written; false when no memory is left for them.
  bool use(size_t size);

 private:
  unsigned char* data_ = nullptr;
  size_t capacity_ = 0;
  size_t usable_ = 0;
};

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_RESERVED_MEMORY_H_
