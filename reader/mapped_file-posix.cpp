/*
 * Opens a pack's file by path as a regular file without blocking, maps it read-only, and reads it
 * at explicit offsets. open records the calling thread's failure and returns null when the file
 * cannot be opened or is not regular. A failed map only sets mapError_, so the Source is still
 * returned and readAt works without the mapping. The destructor unmaps first, then closes the
 * descriptor.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>

#include "reader/mapped_file.h"

namespace scrpack {

std::unique_ptr<PackReader::Source> PackReader::Source::open(
    const std::filesystem::path& path) {
  // Non-blocking, so that a FIFO is refused at once instead of waiting for
  // a writer; a regular file ignores the flag.
  int fd;
  // An open interrupted by a signal is retried rather than reported.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    setSystemFailure(errno);
    return nullptr;
  }
  // The Source owns the descriptor from here, so every early return below closes it through the
  // destructor.
  std::unique_ptr<Source> source(new Source);
  source->file_ = fd;
  struct stat status;
  if (fstat(fd, &status) != 0) {
    setSystemFailure(errno);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    setPackFailure(0, "not a file");
    return nullptr;
  }
  source->length_ = static_cast<int64_t>(status.st_size);
  source->map();
  return source;
}

void PackReader::Source::map() {
  if (length_ <= 0) return;  // nothing to map; the reader refuses it anyway
  // A length above size_t, possible in a 32-bit build, cannot be mapped.
  if (static_cast<uint64_t>(length_) > std::numeric_limits<size_t>::max()) {
    mapError_ = ENOMEM;
    return;
  }
  void* address = mmap(nullptr, static_cast<size_t>(length_), PROT_READ,
                       MAP_SHARED, static_cast<int>(file_), 0);
  if (address == MAP_FAILED) {
    mapError_ = errno;
    return;
  }
  data_ = static_cast<const unsigned char*>(address);
}

PackReader::Source::~Source() {
  if (data_) {
    munmap(const_cast<unsigned char*>(data_), static_cast<size_t>(length_));
  }
  if (file_ >= 0) ::close(static_cast<int>(file_));
}

bool PackReader::Source::readAt(int64_t position, void* buffer,
                                size_t count) const {
  unsigned char* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    // pread leaves the shared file offset alone, and the loop resumes after short reads.
    const ssize_t got = pread(static_cast<int>(file_), out, count,
                              static_cast<off_t>(position));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      setSystemFailure(errno);
      return false;
    }
    // Zero bytes before count is met means the file now ends earlier than length_.
    if (got == 0) {
      setPackFailure(0, "the file is shorter than when it was opened");
      return false;
    }
    out += got;
    count -= static_cast<size_t>(got);
    position += got;
  }
  return true;
}

}  // namespace scrpack
