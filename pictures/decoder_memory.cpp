/*
 * Caps the bytes that decoders hold together: take blocks until a share fits under the total, give
 * returns it, and MemoryShare pairs the two for a share's lifetime.
 */
#include "pictures/decoder_memory.h"

#include <algorithm>

namespace scrpack {

int64_t DecoderMemory::take(int64_t bytes) {
  // Clamped so an oversize request can still proceed once nothing else is held.
  bytes = std::min(std::max<int64_t>(bytes, 0), total_);
  std::unique_lock<std::mutex> hold(lock_);
  given_.wait(hold, [&] { return held_ + bytes <= total_; });
  held_ += bytes;
  most_ = std::max(most_, held_);
  return bytes;
}

void DecoderMemory::give(int64_t bytes) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    held_ -= bytes;
  }
  given_.notify_all();
}

int64_t DecoderMemory::mostHeld() {
  std::lock_guard<std::mutex> hold(lock_);
  return most_;
}

void MemoryShare::take(DecoderMemory* memory, int64_t bytes) {
  // Releasing first keeps one share to one take.
  release();
  bytes_ = memory->take(bytes);
  memory_ = memory;
}

void MemoryShare::release() {
  if (memory_) memory_->give(bytes_);
  memory_ = nullptr;
  bytes_ = 0;
}

}  // namespace scrpack
