// The memory that the picture decoders running at once hold together. Each
// decoder takes its share before it allocates and gives it back when done,
// waiting while the others hold too much: a machine with many cores decodes
// as many pictures at once as this memory allows, and no more.
#ifndef SCRPACK_PICTURES_DECODER_MEMORY_H_
#define SCRPACK_PICTURES_DECODER_MEMORY_H_

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace scrpack {

class DecoderMemory {
 public:
  explicit DecoderMemory(int64_t total) : total_(total) {}
  DecoderMemory(const DecoderMemory&) = delete;
  DecoderMemory& operator=(const DecoderMemory&) = delete;

  // Takes |bytes|, at most the whole, waiting until they are free; returns
  // what was taken, for give().
  int64_t take(int64_t bytes);
  void give(int64_t bytes);
  int64_t total() const { return total_; }
  // The most that was held at once.
  int64_t mostHeld();

 private:
  const int64_t total_;
  std::mutex lock_;  // guards held_ and most_
  std::condition_variable given_;
  int64_t held_ = 0;
  int64_t most_ = 0;
};

// A share taken for as long as it lives.
class MemoryShare {
 public:
  MemoryShare() = default;
  ~MemoryShare() { release(); }
  MemoryShare(const MemoryShare&) = delete;
  MemoryShare& operator=(const MemoryShare&) = delete;
  void take(DecoderMemory* memory, int64_t bytes);
  void release();

 private:
  DecoderMemory* memory_ = nullptr;
  int64_t bytes_ = 0;
};

}  // namespace scrpack

#endif  // SCRPACK_PICTURES_DECODER_MEMORY_H_
