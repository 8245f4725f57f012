// Packs built slot by slot for tests, damaged ones included, independent
// of the packer.
#ifndef SCRPACK_TESTS_PACK_BUILDER_H_
#define SCRPACK_TESTS_PACK_BUILDER_H_

#include <algorithm>
#include <cstdint>
#include <string>

#include "format/pack_format.h"

namespace scrpack {
namespace test {

class PackBuilder {
 public:
  PackBuilder() : bytes_(static_cast<size_t>(kDirectoryLength), '\0') {}

  // Sets slot |slot| (0 to 31); |name| is stored as given, up to 40 bytes.
  PackBuilder& slot(int slot, const std::string& name, int32_t offset,
                    int32_t size) {
    PackEntry entry;
    std::copy_n(name.begin(), std::min(name.size(), kEntryNameSize),
                entry.name);
    entry.offset = offset;
    entry.size = size;
    encodePackEntry(
        entry, reinterpret_cast<unsigned char*>(&bytes_[0]) + slot * kSlotSize);
    return *this;
  }
  // Appends |bytes| to the pack.
  PackBuilder& data(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Bytes that look like a JPEG to a reader: FF D8 ... FF D9.
inline std::string jpegLike(const std::string& middle) {
  return "\xFF\xD8" + middle + "\xFF\xD9";
}

// A sound 8 x 8 grey JPEG of 159 bytes, dark or light: two pictures of
// the same size with different contents.
inline std::string tinyJpeg(bool light = false) {
  static const char kHex[] =
      "ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a10"
      "0e0d0e1211101318281a181616183123251d283a333d3c3933383740485c4e40"
      "4457453738506d51575f626768673e4d71797064785c656763ffc0000b080008"
      "000801011100ffc40014000100000000000000000000000000000006ffc40014"
      "100100000000000000000000000000000000ffda0008010100003f0026ffd9";
  std::string bytes;
  for (size_t i = 0; kHex[i] && kHex[i + 1]; i += 2) {
    bytes +=
        static_cast<char>(std::stoi(std::string(kHex + i, 2), nullptr, 16));
  }
  if (light) bytes[156] = 'H';
  return bytes;
}

}  // namespace test
}  // namespace scrpack

#endif  // SCRPACK_TESTS_PACK_BUILDER_H_
