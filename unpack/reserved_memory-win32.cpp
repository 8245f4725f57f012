#include <windows.h>

#include "unpack/reserved_memory.h"

namespace scrpack {
namespace unpack {
namespace {

// Committed in steps of this much, so that a pack read in small pieces
// does not take a system call for each.
constexpr size_t kCommitStep = size_t{16} << 20;

}  // namespace

ReservedMemory::ReservedMemory(size_t capacity) {
  void* reserved =
      ::VirtualAlloc(nullptr, capacity, MEM_RESERVE, PAGE_NOACCESS);
  if (!reserved) return;
  data_ = static_cast<unsigned char*>(reserved);
  capacity_ = capacity;
}

ReservedMemory::~ReservedMemory() {
  if (data_) ::VirtualFree(data_, 0, MEM_RELEASE);
}

bool ReservedMemory::use(size_t size) {
  if (!data_ || size > capacity_) return false;
  if (size <= usable_) return true;
  size_t wanted = size + kCommitStep;
  if (wanted > capacity_) wanted = capacity_;
  if (!::VirtualAlloc(data_, wanted, MEM_COMMIT, PAGE_READWRITE)) return false;
  usable_ = wanted;
  return true;
}

}  // namespace unpack
}  // namespace scrpack
