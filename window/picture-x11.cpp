/*
 * Keeps the window's picture as an XImage whose pixel data live in a vector the class owns.
 * prepare sizes it and makes it black; convertChangedRows turns the frame's changed rows into the
 * display's pixel format and records them as bands; putConvertedRows sends each recorded band once
 * and forgets it. Until prepare succeeds, the other calls do nothing.
 */
#include "window/picture-x11.h"

#include <cstdint>
#include <cstring>

#include "window/frame.h"
#include "window/library-x11.h"

namespace scrpack {
namespace {

bool hostIsLittleEndian() {
  const uint32_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// Shift of the mask's lowest set bit, 0 for an empty mask: 0xF800 gives 11.
int lowestBit(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Set bits in the mask: 0xF800 gives 5.
int bitCount(unsigned long mask) {
  int count = 0;
  for (; mask != 0; mask >>= 1) count += static_cast<int>(mask & 1);
  return count;
}

}  // namespace

bool X11Picture::prepare(Display* display, Visual* visual, int depth, int width,
                         int height) {
  // Dropping any old image first lets prepare be called again at a new size.
  release();
  image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap,
                        0, nullptr, static_cast<unsigned>(width),
                        static_cast<unsigned>(height), 32, 0);
  if (!image_) return false;
  width_ = width;
  height_ = height;
  // All zero is black in every TrueColor visual: the copy starts black.
  pixels_.assign(static_cast<size_t>(image_->bytes_per_line) * height, 0);
  image_->data = pixels_.data();  // taken back before XDestroyImage
  // Frame pixels are 0xAARRGGBB words; where the visual has that layout a
  // row is copied as it is, in this machine's byte order.
  directCopy_ = image_->bits_per_pixel == 32 && visual->red_mask == 0xFF0000 &&
                visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
  if (directCopy_)
    image_->byte_order = hostIsLittleEndian() ? LSBFirst : MSBFirst;
  return true;
}

void X11Picture::release() {
  if (!image_) return;
  image_->data = nullptr;  // the pixels belong to pixels_
  XDestroyImage(image_);
  image_ = nullptr;
  pixels_.clear();
  converted_.clear();
}

void X11Picture::convertRow(const Frame& frame, int y) {
  const uint32_t* source = frame.row(y);
  if (directCopy_) {
    // Rows start bytes_per_line apart, which may be more than width times 4 when Xlib pads them.
    std::memcpy(
        pixels_.data() + static_cast<size_t>(y) * image_->bytes_per_line,
        source, static_cast<size_t>(width_) * 4);
    return;
  }
  const unsigned long masks[3] = {image_->red_mask, image_->green_mask,
                                  image_->blue_mask};
  for (int x = 0; x < width_; ++x) {
    unsigned long pixel = 0;
    for (int c = 0; c < 3; ++c) {
      // c picks red, green, blue in turn: shifts of 16, 8 and 0 in the 0xAARRGGBB word.
      const unsigned long value = (source[x] >> (16 - 8 * c)) & 0xFF;
      const int bits = bitCount(masks[c]);
      // The 8-bit channel is fitted to the mask's width: for the 5-bit mask 0xF800, 0xFF becomes
      // 31, then is shifted by 11 to 0xF800.
      const unsigned long scaled =
          bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
      pixel |= (scaled << lowestBit(masks[c])) & masks[c];
    }
    // XPutPixel writes in the image's own bits per pixel and byte order.
    XPutPixel(image_, x, y, pixel);
  }
}

void X11Picture::putRows(Display* display, Window window, GC gc, int x, int y,
                         int first, int count) {
  if (!image_ || count <= 0) return;
  // Image row first lands at window row y + first, so (x, y) is where the picture's top-left
  // corner sits.
  XPutImage(display, window, gc, image_, 0, first, x, y + first,
            static_cast<unsigned>(width_), static_cast<unsigned>(count));
}

void X11Picture::convertChangedRows(const Frame& frame) {
  if (!image_) return;
  frame.forEachChangedBand([&](int first, int count) {
    for (int row = first; row < first + count; ++row) convertRow(frame, row);
    // Bands pile up across calls until putConvertedRows sends them.
    converted_.emplace_back(first, count);
  });
}

bool X11Picture::putConvertedRows(Display* display, Window window, GC gc, int x,
                                  int y) {
  if (!image_ || converted_.empty()) return false;
  // One request per band of changed rows.
  for (const std::pair<int, int>& band : converted_) {
    putRows(display, window, gc, x, y, band.first, band.second);
  }
  converted_.clear();
  return true;
}

}  // namespace scrpack
