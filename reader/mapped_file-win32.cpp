/*
 * The Windows side of the same Source: a shared-access handle that must be a disk file other than
 * a directory, a read-only mapping of the whole file, and reads at explicit offsets. open records
 * the calling thread's failure and returns null on each refusal. A failed mapping only sets
 * mapError_, and the Source is still returned. The file mapping object is kept in mapping_ beside
 * the view, so the destructor can release the view, then the mapping, then the file handle.
 */
#include <windows.h>

#include <cstdint>
#include <limits>

#include "reader/mapped_file.h"

namespace scrpack {
namespace {

HANDLE handleOf(intptr_t file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

std::unique_ptr<PackReader::Source> PackReader::Source::open(
    const std::filesystem::path& path) {
  // Others may go on reading, writing, renaming or deleting it; Windows
  // refuses to cut a file while it is mapped.
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    setSystemFailure(static_cast<int>(GetLastError()));
    return nullptr;
  }
  std::unique_ptr<Source> source(new Source);
  // Owned from here: each early return closes the handle through the destructor.
  source->file_ = reinterpret_cast<intptr_t>(file);
  // A pipe or a device: never wait on it.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    setPackFailure(0, "not a file");
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) {
    setSystemFailure(static_cast<int>(GetLastError()));
    return nullptr;
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    setPackFailure(0, "not a file");
    return nullptr;
  }
  // The two 32-bit halves joined: high 1 and low 0 give 4294967296 bytes.
  source->length_ = static_cast<int64_t>(
      (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  source->map();
  return source;
}

void PackReader::Source::map() {
  if (length_ <= 0) return;  // an empty file cannot be mapped
  if (static_cast<uint64_t>(length_) > std::numeric_limits<size_t>::max()) {
    mapError_ = ERROR_NOT_ENOUGH_MEMORY;
    return;
  }
  // Sizes of zero map the file at its current length.
  const HANDLE mapping = CreateFileMappingW(handleOf(file_), nullptr,
                                            PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) {
    mapError_ = static_cast<int>(GetLastError());
    return;
  }
  const void* address = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (!address) {
    mapError_ = static_cast<int>(GetLastError());
    // The mapping object is closed at once when no view was made, since mapping_ is never set in
    // that case.
    CloseHandle(mapping);
    return;
  }
  mapping_ = mapping;
  data_ = static_cast<const unsigned char*>(address);
}

PackReader::Source::~Source() {
  if (data_) UnmapViewOfFile(data_);
  if (mapping_) CloseHandle(static_cast<HANDLE>(mapping_));
  if (file_ != -1) CloseHandle(handleOf(file_));
}

bool PackReader::Source::readAt(int64_t position, void* buffer,
                                size_t count) const {
  unsigned char* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    // Each read names its own position: no shared file pointer is used.
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(position));
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
    // Each ReadFile takes a DWORD count, so one call is capped at 1 GiB; a 3 GiB read takes three
    // passes.
    const DWORD want =
        static_cast<DWORD>(count < (1u << 30) ? count : (1u << 30));
    DWORD got = 0;
    if (!ReadFile(handleOf(file_), out, want, &got, &at)) {
      const DWORD error = GetLastError();
      // End of file is handled like a zero-byte read below.
      if (error != ERROR_HANDLE_EOF) {
        setSystemFailure(static_cast<int>(error));
        return false;
      }
      got = 0;
    }
    if (got == 0) {
      setPackFailure(0, "the file is shorter than when it was opened");
      return false;
    }
    out += got;
    count -= got;
    position += got;
  }
  return true;
}

}  // namespace scrpack
