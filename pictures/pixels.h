// Pictures as 32-bit pixels, and what is done to them after decoding:
// turning by the EXIF orientation and shrinking to fit a box.
#ifndef SCRPACK_PICTURES_PIXELS_H_
#define SCRPACK_PICTURES_PIXELS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scrpack {

// 0x00RRGGBB per pixel, rows from the top, no padding.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> data;

  uint32_t at(int x, int y) const {
    return data[static_cast<size_t>(y) * static_cast<size_t>(width) +
                static_cast<size_t>(x)];
  }
};

// The EXIF orientation (1 to 8) in an APP1 segment's contents, from its
// "Exif" identifier on; 1 when it holds none or is damaged.
int exifOrientation(const unsigned char* app1, size_t size);

// True when the orientation swaps width and height (5 to 8).
bool orientationSwaps(int orientation);

// The picture as a viewer shows it for the EXIF orientation.
Pixels orient(const Pixels& stored, int orientation);

// The largest size of width x height's shape that fits the box, at least
// 1 x 1; the picture's own size when it fits already.
void fitSize(int width, int height, int box_width, int box_height,
             int* fit_width, int* fit_height);

// Shrinks by averaging each target pixel's area of the source.
Pixels shrink(const Pixels& source, int width, int height);

}  // namespace scrpack

#endif  // SCRPACK_PICTURES_PIXELS_H_
