#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "pictures/png_file.h"

namespace scrpack {
namespace {

// libpng's errors jump back to writeRows; its message is kept here.
struct PngErrors {
  std::string message;
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  static_cast<PngErrors*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Everything that lives across the jump is owned by the caller.
bool writeRows(std::FILE* file, const Pixels& picture,
               std::vector<unsigned char>* row, PngErrors* errors) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, errors,
                                            onPngError, onPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The sheet is written once and read rarely: speed over a few percent of
  // size.
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t p = picture.at(x, y);
      unsigned char* out = row->data() + 3 * static_cast<size_t>(x);
      out[0] = static_cast<unsigned char>(p >> 16);
      out[1] = static_cast<unsigned char>(p >> 8);
      out[2] = static_cast<unsigned char>(p);
    }
    png_write_row(png, row->data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const std::string& path, const Pixels& picture,
              std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    *error = "cannot be written";
    return false;
  }
  std::vector<unsigned char> row(3 * static_cast<size_t>(picture.width));
  PngErrors errors;
  bool written = writeRows(file, picture, &row, &errors);
  if (std::fclose(file) != 0 && written) {
    written = false;
    errors.message = "write failed";
  }
  if (!written) {
    *error = errors.message.empty() ? "write failed" : errors.message;
    std::remove(path.c_str());
  }
  return written;
}

}  // namespace scrpack
