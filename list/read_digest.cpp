/*
 * Keeps a 64-bit running digest of read bytes together with their file positions, so equal data
 * read at different places gives different digests. add() mixes the position, the size and then
 * the bytes into state_, and counts the bytes. value() folds that count in and scrambles the state
 * once more, without changing it.
 */
#include "list/read_digest.h"

#include <cstring>

namespace scrpack {
namespace {

constexpr uint64_t kMultiplier1 = 0x9e3779b97f4a7c15ull;
constexpr uint64_t kMultiplier2 = 0xbf58476d1ce4e5b9ull;

// Called only with 27 here, so both shifts stay within 1..63.
uint64_t rotate(uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

}  // namespace

void ReadDigest::mix(uint64_t word) {
  state_ = rotate(state_ ^ (word * kMultiplier1), 27) * kMultiplier2;
}

void ReadDigest::add(int64_t position, const unsigned char* bytes,
                     size_t size) {
  // The position and size go in before the bytes: the same bytes read elsewhere, or split
  // differently, give another state.
  mix(static_cast<uint64_t>(position));
  mix(size);
  size_t i = 0;
  // Word by word in the host's byte order: digests are compared within one
  // run only.
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    mix(word);
  }
  uint64_t tail = 0;
  // The last 1 to 7 bytes are packed lowest byte first: for size 11, bytes[8] lands in the low
  // byte and bytes[10] in the third.
  for (size_t k = size; k > i; --k) tail = (tail << 8) | bytes[k - 1];
  if (i < size) mix(tail);
  count_ += size;
}

uint64_t ReadDigest::value() const {
  // The byte count is folded in here as well as per call, so value() reflects the total length.
  uint64_t x = state_ ^ (count_ * kMultiplier1);
  x ^= x >> 31;
  x *= kMultiplier2;
  return x ^ (x >> 29);
}

}  // namespace scrpack
