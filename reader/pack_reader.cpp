/*
 * Implements PackReader over three backings: a mapped file Source, a private copy in bytes_, or
 * caller memory read in place. Each open ends by setting data_, length_ and open_ and parsing the
 * directory into items_. Every view and read first checks the item against length_ through
 * inRange. Reads go through readPack, which uses positioned file reads when a Source exists and
 * memcpy from data_ otherwise. Failures involving the system are kept per thread in tSystemError
 * and tReason, which lastPackFailure and describePackFailure report. Each open calls close first,
 * so nothing from an earlier pack survives.
 */
#include "reader/pack_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "format/pack_format.h"
#include "reader/mapped_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace scrpack {
namespace {

// The calling thread's latest failure. Plain arrays, so that nothing needs
// destroying at thread exit in any runtime.
thread_local int tSystemError = 0;
thread_local char tReason[256] = "";

bool allZero(const unsigned char* bytes, size_t size) {
  return std::all_of(bytes, bytes + size,
                     [](unsigned char b) { return b == 0; });
}

}  // namespace

void setPackFailure(int systemError, const char* reason) {
  tSystemError = systemError;
  // snprintf with "%s" cuts a reason to 255 bytes and always ends it with a zero.
  std::snprintf(tReason, sizeof tReason, "%s", reason);
}

void setSystemFailure(int systemError) {
#ifdef _WIN32
  char text[sizeof tReason] = "";
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(systemError), 0, text, sizeof text, nullptr);
  // Trailing line breaks, full stops and spaces are trimmed so the reason reads well inside
  // describePackFailure's parentheses.
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == '.' || text[length - 1] == ' ')) {
    text[--length] = '\0';
  }
  // An unknown code, or a failed lookup, falls back to its number.
  if (length == 0) {
    std::snprintf(text, sizeof text, "system error %d", systemError);
  }
  setPackFailure(systemError, text);
#else
  setPackFailure(systemError, std::strerror(systemError));
#endif
}

const char* lastPackReason() { return tReason; }

PackFailure lastPackFailure() {
  PackFailure failure;
  failure.systemError = tSystemError;
  failure.reason = tReason;
  return failure;
}

const char* describePackError(PackError error) {
  switch (error) {
    case PackError::kNone:
      return "no error";
    case PackError::kCannotOpen:
      return "cannot open the pack";
    case PackError::kCannotRead:
      return "cannot read the pack";
    // Built once, on first use, from kDirectoryLength, and kept so the returned pointer stays
    // valid.
    case PackError::kTooShort: {
      static const std::string text = "shorter than the " +
                                      std::to_string(kDirectoryLength) +
                                      "-byte directory of a pack";
      return text.c_str();
    }
    case PackError::kNotOpen:
      return "no pack is open";
    case PackError::kOutOfRange:
      return "the entry lies outside the pack's data area";
    case PackError::kOutsideEntry:
      return "the bytes asked for lie outside the entry";
  }
  return "unknown error";
}

std::string describePackFailure(PackError error) {
  std::string text = describePackError(error);
  // Only these two errors carry a system or file reason; the thread's latest recorded one is
  // appended when it is not empty.
  if ((error == PackError::kCannotOpen || error == PackError::kCannotRead) &&
      tReason[0] != '\0') {
    text = text + " (" + tReason + ")";
  }
  return text;
}

PackReader::PackReader() = default;
PackReader::~PackReader() = default;
PackReader::PackReader(PackReader&& other) noexcept {
  *this = std::move(other);
}

PackReader& PackReader::operator=(PackReader&& other) noexcept {
  if (this == &other) return *this;
  close();
  // The vector's buffer, and with it data_, moves along unchanged.
  open_ = other.open_;
  source_ = std::move(other.source_);
  bytes_ = std::move(other.bytes_);
  data_ = other.data_;
  length_ = other.length_;
  items_ = std::move(other.items_);
  slotZeroUsed_ = other.slotZeroUsed_;
  // other is closed after its members are taken, leaving it empty and closed rather than
  // half-moved.
  other.close();
  return *this;
}

PackError PackReader::open(const char* path) {
  if (!path) {
    close();
    setPackFailure(0, "no path given");
    return PackError::kCannotOpen;
  }
  return open(std::string(path));
}

PackError PackReader::open(const std::string& path) {
#ifdef _WIN32
  // The narrow encoding of Windows programs is the ANSI code page, which the
  // standard library's own conversion does not use.
  const int size = static_cast<int>(path.size());
  std::wstring wide(path.size(), L'\0');
  const int length = path.empty() ? 0
                                  : MultiByteToWideChar(CP_ACP, 0, path.data(),
                                                        size, &wide[0], size);
  // A failed conversion of a non-empty path ends the attempt as kCannotOpen, with any earlier pack
  // already closed.
  if (length <= 0 && !path.empty()) {
    close();
    setSystemFailure(static_cast<int>(GetLastError()));
    return PackError::kCannotOpen;
  }
  wide.resize(static_cast<size_t>(length));
  return open(std::filesystem::path(wide));
#else
  return open(std::filesystem::path(path));
#endif
}

PackError PackReader::open(const std::filesystem::path& path) {
  close();
  std::unique_ptr<Source> source = Source::open(path);
  if (!source) return PackError::kCannotOpen;
  // A too-short file gives kTooShort without setting the thread's failure; the local source closes
  // it on return.
  if (source->length() < kDirectoryLength) return PackError::kTooShort;
  unsigned char directory[kDirectoryLength];
  if (!source->readAt(0, directory, sizeof directory)) {
    return PackError::kCannotRead;
  }
  // Only after the directory read succeeds does the reader take the source, so a failed open
  // leaves it closed.
  source_ = std::move(source);
  data_ = source_->data();
  length_ = source_->length();
  open_ = true;
  readDirectory(directory);
  return PackError::kNone;
}

PackError PackReader::openBytes(const void* data, size_t size) {
  close();
  // Null data or fewer bytes than the directory is refused before anything is copied.
  if (!data || size < static_cast<size_t>(kDirectoryLength)) {
    return PackError::kTooShort;
  }
  const unsigned char* begin = static_cast<const unsigned char*>(data);
  bytes_.assign(begin, begin + size);
  return openMemory(bytes_.data(), size);
}

PackError PackReader::openView(const void* data, size_t size) {
  close();
  if (!data || size < static_cast<size_t>(kDirectoryLength)) {
    return PackError::kTooShort;
  }
  return openMemory(static_cast<const unsigned char*>(data), size);
}

PackError PackReader::openMemory(const unsigned char* data, size_t size) {
  // Callers have checked size, so readDirectory may read a full directory at data.
  data_ = data;
  length_ = static_cast<int64_t>(size);
  open_ = true;
  readDirectory(data);
  return PackError::kNone;
}

void PackReader::close() {
  source_.reset();
  bytes_.clear();
  // shrink_to_fit gives back the memory of an openBytes copy, not just its contents.
  bytes_.shrink_to_fit();
  data_ = nullptr;
  open_ = false;
  length_ = 0;
  items_.clear();
  slotZeroUsed_ = false;
}

void PackReader::readDirectory(const unsigned char* directory) {
  // Slot zero is never an item; it only sets slotZeroUsed_.
  slotZeroUsed_ = !allZero(directory, kSlotSize);
  for (int32_t slot = 1; slot < kSlotCount; ++slot) {
    // Slot n starts n times kSlotSize bytes into the directory.
    const unsigned char* bytes = directory + slot * kSlotSize;
    if (allZero(bytes, kSlotSize)) continue;
    const PackEntry entry = decodePackEntry(bytes);
    PackItem item;
    item.slot = slot;
    item.name = entryName(entry);
    item.offset = entry.offset;
    item.size = entry.size;
    items_.push_back(std::move(item));
  }
}

const PackItem* PackReader::find(const std::string& name,
                                 NameCase nameCase) const {
  // The query as the packer would store it. By default only A-Z are
  // lowered, since a reader cannot know the locale the pack was made in.
  std::string lowered;
  if (nameCase == NameCase::kLocale) {
    lowered = lowerName(name);
  } else {
    lowered = name.substr(0, kStoredNameBytes);
    // Only ASCII A-Z change here; bytes above 0x7F pass through as given.
    for (char& c : lowered) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  // The comparison is exact on the stored form, so the first match in slot order wins.
  const std::string query = storedName(lowered);
  for (const PackItem& item : items_) {
    if (item.name == query) return &item;
  }
  return nullptr;
}

bool PackReader::inRange(const PackItem& item) const {
  const int64_t offset = item.offset;
  const int64_t size = item.size;
  // Offset and size are widened to 64 bits, so offset 2000000000 plus size 2000000000 gives
  // 4000000000 and is compared, not wrapped; an offset inside the directory is refused.
  return open_ && offset >= kDirectoryLength && size >= 0 &&
         offset + size <= length_;
}

PackError PackReader::view(const PackItem& item, PackView* out) const {
  if (!open_) return PackError::kNotOpen;
  if (!inRange(item)) return PackError::kOutOfRange;
  if (!data_) {
    // Opened, but the system would not map the file.
    setSystemFailure(source_ ? source_->mapError() : 0);
    return PackError::kCannotRead;
  }
  out->data = data_ + item.offset;
  out->size = static_cast<size_t>(item.size);
  return PackError::kNone;
}

PackError PackReader::read(const PackItem& item,
                           std::vector<unsigned char>* bytes) const {
  if (!open_) return PackError::kNotOpen;
  if (!inRange(item)) return PackError::kOutOfRange;
  // The vector is sized first so the ranged read can fill it; on failure it is emptied rather than
  // left partly filled.
  bytes->resize(static_cast<size_t>(item.size));
  const PackError error = read(item, 0, bytes->data(), bytes->size());
  if (error != PackError::kNone) bytes->clear();
  return error;
}

PackError PackReader::read(const PackItem& item, int64_t start, void* buffer,
                           size_t count) const {
  if (!open_) return PackError::kNotOpen;
  if (!inRange(item)) return PackError::kOutOfRange;
  // start may equal the size, for a read of zero bytes at the end. With size 10 and start 4 at
  // most 6 bytes fit, so count 7 gives kOutsideEntry.
  if (start < 0 || start > item.size ||
      count > static_cast<uint64_t>(item.size - start)) {
    return PackError::kOutsideEntry;
  }
  return readPack(item.offset + start, buffer, count);
}

PackError PackReader::readPack(int64_t position, void* buffer,
                               size_t count) const {
  // A zero count touches neither the file nor data_.
  if (count == 0) return PackError::kNone;
  if (source_) {
    // Positioned reads, not the mapping: a file cut by someone else gives
    // an error here rather than a fault.
    return source_->readAt(position, buffer, count) ? PackError::kNone
                                                    : PackError::kCannotRead;
  }
  // inRange and the entry check keep position plus count within length_.
  std::memcpy(buffer, data_ + position, count);
  return PackError::kNone;
}

}  // namespace scrpack
