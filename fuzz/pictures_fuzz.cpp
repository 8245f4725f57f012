// The picture decoder on arbitrary bytes: no crash, no hang, and what it
// gives is consistent: pixels only for a sound picture, within the box.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "pictures/jpeg_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using scrpack::PictureStatus;
  const scrpack::PictureResult header = scrpack::readPictureHeader(data, size);
  scrpack::Pixels pixels;
  const scrpack::PictureResult decoded =
      scrpack::decodePicture(data, size, 48, 32, &pixels);
  // A header the decoder refuses is refused by the whole decode too.
  FUZZ_CHECK(header.status == PictureStatus::kSound ||
             decoded.status == header.status);
  if (decoded.status != PictureStatus::kSound) {
    FUZZ_CHECK(pixels.data.empty());
    FUZZ_CHECK(!scrpack::describePicture(decoded).empty());
    return 0;
  }
  FUZZ_CHECK(pixels.width >= 1 && pixels.width <= 48);
  FUZZ_CHECK(pixels.height >= 1 && pixels.height <= 32);
  FUZZ_CHECK(pixels.data.size() == static_cast<size_t>(pixels.width) *
                                       static_cast<size_t>(pixels.height));
  for (uint32_t p : pixels.data) FUZZ_CHECK(p <= 0xFFFFFF);
  return 0;
}
