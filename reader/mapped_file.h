// The file behind a pack opened from a path: opened without blocking,
// regular files only, mapped read-only, read at explicit positions. One
// implementation per platform (mapped_file-posix.cpp, -win32.cpp).
#ifndef SCRPACK_READER_MAPPED_FILE_H_
#define SCRPACK_READER_MAPPED_FILE_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "reader/pack_reader.h"

namespace scrpack {

// Records the calling thread's latest failure, for lastPackFailure().
void setPackFailure(int systemError, const char* reason);
// The calling thread's latest failure reason, as a C string.
const char* lastPackReason();
// Records the system's words for |systemError| (errno or GetLastError()).
void setSystemFailure(int systemError);

class PackReader::Source {
 public:
  // Null when the file cannot be opened or is not a regular file; the
  // calling thread's failure then says why.
  static std::unique_ptr<Source> open(const std::filesystem::path& path);
  ~Source();
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  int64_t length() const { return length_; }
  // The whole file in memory; null when it could not be mapped, and then
  // mapFailure() says why. Reads work either way.
  const unsigned char* data() const { return data_; }
  int mapError() const { return mapError_; }
  // Reads exactly |count| bytes at |position|; false (with the calling
  // thread's failure set) when the file fails or ends first. Safe from
  // many threads at once.
  bool readAt(int64_t position, void* buffer, size_t count) const;

 private:
  Source() = default;
  void map();

  intptr_t file_ = -1;  // a file descriptor, or a HANDLE
#ifdef _WIN32
  void* mapping_ = nullptr;  // the file mapping object
#endif
  const unsigned char* data_ = nullptr;
  int64_t length_ = 0;
  int mapError_ = 0;
};

}  // namespace scrpack

#endif  // SCRPACK_READER_MAPPED_FILE_H_
