// Encodes pictures as PNG files: through libpng on Linux and through the
// Windows Imaging Component's encoder on Windows. The bytes are made in
// memory; the caller writes the file (see platform::writeReplacing()).
#ifndef SCRPACK_PICTURES_PNG_FILE_H_
#define SCRPACK_PICTURES_PNG_FILE_H_

#include <memory>
#include <string>

#include "pictures/pixels.h"

namespace scrpack {

// An 8-bit RGB PNG encoded a band of rows at a time, so that the rows made
// first are compressed while the rest are still being made. It is encoded
// for speed over a few percent of size: a contact sheet is read once.
class PngWriter {
 public:
  PngWriter();
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Starts a picture of width x height. Each call gives false with the
  // reason in |error| when it fails; later calls then fail too.
  bool open(int width, int height, std::string* error);
  // Encodes the next |rows| rows, taken from the same rows of |picture|,
  // which is as wide as the file.
  bool write(const Pixels& picture, int rows, std::string* error);
  // Ends the file once every row is written; its bytes are then bytes().
  bool finish(std::string* error);
  const std::string& bytes() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// |picture| as the bytes of an 8-bit RGB PNG file; false with the reason
// in |error| when it cannot be encoded.
inline bool encodePng(const Pixels& picture, std::string* png,
                      std::string* error) {
  PngWriter writer;
  if (!writer.open(picture.width, picture.height, error) ||
      !writer.write(picture, picture.height, error) || !writer.finish(error)) {
    return false;
  }
  *png = writer.bytes();
  return true;
}

}  // namespace scrpack

#endif  // SCRPACK_PICTURES_PNG_FILE_H_
