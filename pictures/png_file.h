// Writes pictures as PNG files: through libpng on Linux and through the
// Windows Imaging Component's encoder on Windows.
#ifndef SCRPACK_PICTURES_PNG_FILE_H_
#define SCRPACK_PICTURES_PNG_FILE_H_

#include <memory>
#include <string>

#include "pictures/pixels.h"

namespace scrpack {

// An 8-bit RGB PNG written a band of rows at a time, so that the rows made
// first are compressed while the rest are still being made. It is written
// for speed over a few percent of size: a contact sheet is read once.
class PngWriter {
 public:
  PngWriter();
  // A file left unfinished is removed.
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Starts the file at |path| (UTF-8 on Windows) for a picture of width x
  // height. Each call gives false with the reason in |error| when it fails;
  // later calls then fail too.
  bool open(const std::string& path, int width, int height, std::string* error);
  // Writes the next |rows| rows, taken from the same rows of |picture|, which
  // is as wide as the file.
  bool write(const Pixels& picture, int rows, std::string* error);
  // Writes the rest of the file once every row is written.
  bool finish(std::string* error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes the whole of |picture| as an 8-bit RGB PNG at |path|.
inline bool writePng(const std::string& path, const Pixels& picture,
                     std::string* error) {
  PngWriter png;
  return png.open(path, picture.width, picture.height, error) &&
         png.write(picture, picture.height, error) && png.finish(error);
}

}  // namespace scrpack

#endif  // SCRPACK_PICTURES_PNG_FILE_H_
