// Encodes pictures as PNG files: through libpng on Linux and through the
// Windows Imaging Component's encoder on Windows.
#ifndef SCRPACK_PICTURES_PNG_FILE_H_
#define SCRPACK_PICTURES_PNG_FILE_H_

#include <string>

#include "pictures/pixels.h"

namespace scrpack {

// |picture| as the bytes of an 8-bit RGB PNG file; false with the reason
// in |error| when it cannot be encoded. The caller writes the file (see
// platform::writeReplacing()).
bool encodePng(const Pixels& picture, std::string* png, std::string* error);

}  // namespace scrpack

#endif  // SCRPACK_PICTURES_PNG_FILE_H_
