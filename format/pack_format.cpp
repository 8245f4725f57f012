/*
 * Converts between PackEntry values and their 48-byte directory slots, and decides what goes into
 * each field. setEntryName lowers a name, trims it to 39 bytes and zero pads it; entryName reads
 * it back by dropping that padding. encodePackEntry and decodePackEntry copy the name field raw
 * and pass offset and size through the little-endian 32-bit helpers. fittedSize picks the size to
 * record.
 */
#include "format/pack_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "format/utf8.h"

namespace scrpack {

std::string lowerName(const std::string& name) {
  // Lowering a UTF-8 name's bytes one by one in a single-byte locale would
  // turn lead bytes into other characters and leave no UTF-8 behind.
  const bool utf8Text = isUtf8Text(name);
  std::string lowered = name;
  for (char& c : lowered) {
    const unsigned char b = static_cast<unsigned char>(c);
    // A-Z is lowered for every name. Bytes above 0x7F are lowered only in names that are not UTF-8
    // text, and then by the current LC_CTYPE.
    if (b >= 'A' && b <= 'Z') {
      c = static_cast<char>(b + ('a' - 'A'));
    } else if (b >= 0x80 && !utf8Text && std::isupper(b)) {
      c = static_cast<char>(static_cast<unsigned char>(std::tolower(b)));
    }
  }
  return lowered;
}

std::string storedName(const std::string& lowered) {
  // Only trailing zeros are dropped. "ab\0cd" keeps its inner zero, while "ab\0\0" becomes "ab".
  size_t size = std::min(lowered.size(), kStoredNameBytes);
  while (size > 0 && lowered[size - 1] == 0) --size;
  return lowered.substr(0, size);
}

void setEntryName(PackEntry* entry, const std::string& name) {
  const std::string stored = storedName(lowerName(name));
  std::memset(entry->name, 0, kEntryNameSize);
  std::memcpy(entry->name, stored.data(), stored.size());
}

std::string entryName(const PackEntry& entry) {
  size_t size = kEntryNameSize;
  while (size > 0 && entry.name[size - 1] == 0) --size;
  return std::string(reinterpret_cast<const char*>(entry.name), size);
}

// The bytes are written least significant first on any host. A negative value goes through
// uint32_t, so -2 becomes FE FF FF FF.
void encodeFixed32(unsigned char* dst, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  dst[0] = static_cast<unsigned char>(v);
  dst[1] = static_cast<unsigned char>(v >> 8);
  dst[2] = static_cast<unsigned char>(v >> 16);
  dst[3] = static_cast<unsigned char>(v >> 24);
}

int32_t decodeFixed32(const unsigned char* src) {
  const uint32_t v = static_cast<uint32_t>(src[0]) |
                     (static_cast<uint32_t>(src[1]) << 8) |
                     (static_cast<uint32_t>(src[2]) << 16) |
                     (static_cast<uint32_t>(src[3]) << 24);
  return static_cast<int32_t>(v);
}

void encodePackEntry(const PackEntry& entry, unsigned char dst[kSlotSize]) {
  std::memcpy(dst, entry.name, kEntryNameSize);
  encodeFixed32(dst + kEntryOffsetField, entry.offset);
  encodeFixed32(dst + kEntrySizeField, entry.size);
}

PackEntry decodePackEntry(const unsigned char src[kSlotSize]) {
  PackEntry entry;
  std::memcpy(entry.name, src, kEntryNameSize);
  entry.offset = decodeFixed32(src + kEntryOffsetField);
  entry.size = decodeFixed32(src + kEntrySizeField);
  return entry;
}

int32_t fittedSize(int64_t offset, int64_t length) {
  // Rejecting lengths of kMaxPackPosition or more first means the int32_t cast below is exact. For
  // example, offset 1536 with length INT32_MAX - 1535 ends one byte past the limit and records 0.
  if (length < 0 || length >= kMaxPackPosition) return 0;
  if (offset < 0 || offset + length > kMaxPackPosition) return 0;
  return static_cast<int32_t>(length);
}

}  // namespace scrpack
