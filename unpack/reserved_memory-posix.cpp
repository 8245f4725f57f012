#include <sys/mman.h>

#include "unpack/reserved_memory.h"

namespace scrpack {
namespace unpack {

// Anonymous pages take memory when first written, so the whole capacity
// is usable at once; MAP_NORESERVE keeps the reservation from counting
// against the system's commit limit where it may.
ReservedMemory::ReservedMemory(size_t capacity) {
  void* mapped = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return;
  data_ = static_cast<unsigned char*>(mapped);
  capacity_ = capacity;
  usable_ = capacity;
}

ReservedMemory::~ReservedMemory() {
  if (data_) ::munmap(data_, capacity_);
}

bool ReservedMemory::use(size_t size) { return data_ && size <= usable_; }

}  // namespace unpack
}  // namespace scrpack
