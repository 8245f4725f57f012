/*
 * Reads the EXIF orientation out of an APP1 segment's contents, turns decoded pixels as that
 * orientation says, and shrinks them to fit a box. exifOrientation checks every offset against the
 * segment's length as it walks the TIFF header and the entries of IFD0, and gives 1 on anything it
 * cannot read. fitSize picks a target size, and shrink then averages each target pixel's area of
 * the source. orient and shrink build new Pixels and leave their source as it is.
 */
#include "pictures/pixels.h"

#include <algorithm>
#include <cstring>

namespace scrpack {
namespace {

// Big-endian when big is set, little-endian otherwise: the bytes 0x01 0x12 give 0x0112 big-endian
// and 0x1201 little-endian.
uint32_t read16(const unsigned char* p, bool big) {
  return big ? (uint32_t{p[0]} << 8) | p[1] : (uint32_t{p[1]} << 8) | p[0];
}

// Built from two 16-bit halves; which half is the high one depends on the byte order.
uint32_t read32(const unsigned char* p, bool big) {
  return big ? (read16(p, true) << 16) | read16(p + 2, true)
             : (read16(p + 2, false) << 16) | read16(p, false);
}

}  // namespace

int exifOrientation(const unsigned char* app1, size_t size) {
  // "Exif\0\0", then a TIFF header: byte order, 42, offset of IFD0.
  constexpr size_t kTiff = 6;
  // The 6-byte identifier must be followed by the 8 bytes of the TIFF header, so a segment under
  // 14 bytes gives 1.
  if (size < kTiff + 8 || std::memcmp(app1, "Exif\0\0", 6) != 0) return 1;
  const unsigned char* tiff = app1 + kTiff;
  // TIFF offsets count from the TIFF header, so every bound below is measured from there.
  const size_t length = size - kTiff;
  bool big;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    big = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    big = true;
  } else {
    return 1;
  }
  if (read16(tiff + 2, big) != 42) return 1;
  const uint32_t ifd = read32(tiff + 4, big);
  // The IFD must leave room for its 2-byte entry count. The check subtracts rather than adds, so a
  // huge offset cannot wrap: with a length of 30, an offset of 29 is refused.
  if (ifd > length || length - ifd < 2) return 1;
  const uint32_t count = read16(tiff + ifd, big);
  for (uint32_t i = 0; i < count; ++i) {
    // Entries are 12 bytes each and follow the count. The position is computed in size_t so that
    // ifd plus count times 12 does not wrap in 32 bits.
    const size_t entry = size_t{ifd} + 2 + size_t{i} * 12;
    // An entry that runs past the end stops the search with 1.
    if (entry + 12 > length) return 1;
    const unsigned char* e = tiff + entry;
    constexpr uint32_t kOrientationTag = 0x0112;
    constexpr uint32_t kShort = 3;
    if (read16(e, big) != kOrientationTag) continue;
    // The orientation must be a single SHORT. Its value then sits in the first two bytes of the
    // entry's 4-byte value field.
    if (read16(e + 2, big) != kShort || read32(e + 4, big) != 1) return 1;
    const uint32_t value = read16(e + 8, big);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

bool orientationSwaps(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// Each output pixel (x, y) is read from the stored pixel (sx, sy). Example, orientation 6 on a 3 x
// 2 picture: the output is 2 x 3, and output (0, 0) reads stored (0, h - 1) = (0, 1).
Pixels orient(const Pixels& stored, int orientation) {
  if (orientation < 2 || orientation > 8) return stored;
  const int w = stored.width;
  const int h = stored.height;
  Pixels out;
  out.width = orientationSwaps(orientation) ? h : w;
  out.height = orientationSwaps(orientation) ? w : h;
  // Turning keeps the pixel count, so the output needs as many pixels as the stored picture.
  out.data.resize(stored.data.size());
  size_t i = 0;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      int sx = x;
      int sy = y;
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;  // mirrored
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;  // upside down
        case 4:
          sy = h - 1 - y;
          break;  // flipped
        case 5:
          sx = y;
          sy = x;
          break;  // transposed
        case 6:
          sx = y;
          sy = h - 1 - x;
          break;  // turned right
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;  // transversed
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;  // turned left
      }
      out.data[i++] = stored.at(sx, sy);
    }
  }
  return out;
}

// The side whose ratio to the box is larger binds. Example: 3000 x 4000 into 192 x 144 gives
// 3000*144 = 432000 < 4000*192 = 768000, so the height binds at 144 and the width becomes
// 3000*144/4000 = 108. A result that rounds to 0 is raised to 1.
void fitSize(int width, int height, int box_width, int box_height,
             int* fit_width, int* fit_height) {
  if (width <= box_width && height <= box_height) {
    *fit_width = width;
    *fit_height = height;
    return;
  }
  // Compare the aspect ratios in 64 bits: which side of the box binds.
  if (int64_t{width} * box_height >= int64_t{height} * box_width) {
    *fit_width = box_width;
    *fit_height = static_cast<int>(int64_t{height} * box_width / width);
  } else {
    *fit_height = box_height;
    *fit_width = static_cast<int>(int64_t{width} * box_height / height);
  }
  *fit_width = std::max(*fit_width, 1);
  *fit_height = std::max(*fit_height, 1);
}

// Target pixel (x, y) averages the source block from x*sw/w to (x+1)*sw/w, and the same for rows.
// Example: 4 x 2 shrunk to 2 x 1 gives the first pixel columns 0-1 and rows 0-1, so four blue
// values of 0, 255, 0 and 255 average to (510+2)/4 = 0x80.
Pixels shrink(const Pixels& source, int width, int height) {
  // A target of the source's own size gives a copy of the source.
  if (width == source.width && height == source.height) return source;
  Pixels out;
  out.width = width;
  out.height = height;
  out.data.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  size_t i = 0;
  for (int y = 0; y < height; ++y) {
    const int y0 = static_cast<int>(int64_t{y} * source.height / height);
    const int y1 = std::max(
        y0 + 1, static_cast<int>(int64_t{y + 1} * source.height / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(int64_t{x} * source.width / width);
      const int x1 = std::max(
          x0 + 1, static_cast<int>(int64_t{x + 1} * source.width / width));
      // The sums cannot overflow 64 bits for any block an int-sized picture can have.
      uint64_t r = 0, g = 0, b = 0;
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const uint32_t p = source.at(sx, sy);
          r += (p >> 16) & 0xFF;
          g += (p >> 8) & 0xFF;
          b += p & 0xFF;
        }
      }
      const uint64_t n =
          static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
      // Adding n/2 rounds each average to the nearest value, not down.
      out.data[i++] = static_cast<uint32_t>(
          ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n));
    }
  }
  return out;
}

}  // namespace scrpack
