// Writes pictures as PNG files: through libpng on Linux and through the
// Windows Imaging Component's encoder on Windows.
#ifndef SCRPACK_PICTURES_PNG_FILE_H_
#define SCRPACK_PICTURES_PNG_FILE_H_

#include <string>

#include "pictures/pixels.h"

namespace scrpack {

// Writes |picture| as an 8-bit RGB PNG at |path| (UTF-8 on Windows);
// false with the reason in |error| when it cannot. A file left half
// written is removed.
bool writePng(const std::string& path, const Pixels& picture,
              std::string* error);

}  // namespace scrpack

#endif  // SCRPACK_PICTURES_PNG_FILE_H_
