// JPEG pictures in memory: their header, their damage and their pixels,
// through libjpeg-turbo on every system, so that every system finds the
// same damage.
//
// A picture is decoded to its last scan even when only a thumbnail is
// wanted: the decoder's own scaling (1/8 to 8/8) keeps that cheap, and
// every warning of the decoder ("Corrupt JPEG data", "Premature end of JPEG
// file") counts as damage, and so does a colour component that no scan
// carries. A header that claims more pixels than its bytes could code, or
// more than kMaxPicturePixels, is refused before the decoder allocates for
// it; so is a picture of more scans than any encoder writes, whose every
// scan would walk every block again for a few bytes.
#ifndef SCRPACK_PICTURES_JPEG_PICTURE_H_
#define SCRPACK_PICTURES_JPEG_PICTURE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "pictures/decoder_memory.h"
#include "pictures/pixels.h"

namespace scrpack {

// Pictures with more pixels than this are refused (16384 x 16384).
constexpr int64_t kMaxPicturePixels = int64_t{1} << 28;
// What the decoder may hold at once for one picture: progressive pictures
// keep all their coefficients.
constexpr long kMaxDecoderMemory = 256L << 20;
// What all the decoders of the process hold at once, however many cores
// decode: two pictures at the cap, or more smaller ones.
constexpr int64_t kMaxDecodersMemory = int64_t{2} * kMaxDecoderMemory;
// Encoders put a colour component in a handful of scans (libjpeg's own
// progression: six); more is refused, as scans walk every block of their
// components. A scan holds at most four components, so a picture of more
// than kMaxScans scans is refused before any is decoded.
constexpr int kMaxScansOfComponent = 16;
constexpr int kMaxScans = 4 * kMaxScansOfComponent;

struct PictureHeader {
  int width = 0;  // as stored, before the EXIF orientation
  int height = 0;
  int components = 0;
  bool progressive = false;
  int orientation = 1;  // EXIF orientation, 1 to 8
};

enum class PictureStatus { kSound, kEmpty, kNotJpeg, kDamaged, kTooLarge };

struct PictureResult {
  PictureStatus status = PictureStatus::kSound;
  // The decoder's words for kDamaged, the refusal for kTooLarge.
  std::string detail;
  PictureHeader header;  // valid once the header was read
};

// Reads the header only: no pixel is decoded.
PictureResult readPictureHeader(const unsigned char* data, size_t size);

// Decodes the whole picture. With box_width and box_height above 0, also
// gives its pixels, turned as the EXIF orientation says and shrunk to fit
// the box (never enlarged); with 0, only the verdict.
PictureResult decodePicture(const unsigned char* data, size_t size,
                            int box_width, int box_height, Pixels* pixels);

// The memory that every decoder of the process shares.
DecoderMemory& decoderMemory();

// The verdict in words: "not a JPEG picture", "damaged picture (...)",
// "empty"; empty for a sound picture.
std::string describePicture(const PictureResult& result);

}  // namespace scrpack

#endif  // SCRPACK_PICTURES_JPEG_PICTURE_H_
