// A running digest of the bytes read from a file, in the order read: two
// readings that give equal digests read the same bytes at the same places
// (but for a chance of 2^-64). It holds 16 bytes whatever it has seen.
// Values depend on the host's byte order: compare them within one process.
#ifndef SCRPACK_LIST_READ_DIGEST_H_
#define SCRPACK_LIST_READ_DIGEST_H_

#include <cstddef>
#include <cstdint>

namespace scrpack {

class ReadDigest {
 public:
  // Adds |size| bytes that were read at |position|.
  void add(int64_t position, const unsigned char* bytes, size_t size);
  uint64_t value() const;
  void reset() { *this = ReadDigest(); }

 private:
  void mix(uint64_t word);

  uint64_t state_ = 0x6a09e667f3bcc908ull;
  uint64_t count_ = 0;  // bytes seen
};

}  // namespace scrpack

#endif  // SCRPACK_LIST_READ_DIGEST_H_
