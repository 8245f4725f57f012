#include <png.h>

#include <csetjmp>
#include <new>
#include <string>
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

// No exception may cross libpng's C frames: a failed append becomes
// libpng's error.
void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
  bool appended = true;
  try {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");
}

void onPngFlush(png_structp) {}

// Everything that lives across the jump is owned by the caller.
bool writeRows(std::string* bytes, const Pixels& picture,
               std::vector<unsigned char>* row, PngErrors* errors) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, errors,
                                            onPngError, onPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, bytes, onPngWrite, onPngFlush);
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

bool encodePng(const Pixels& picture, std::string* png, std::string* error) {
  png->clear();
  std::vector<unsigned char> row(3 * static_cast<size_t>(picture.width));
  PngErrors errors;
  if (writeRows(png, picture, &row, &errors)) return true;
  png->clear();
  *error = errors.message.empty()
               ? "cannot be encoded as PNG"
               : "cannot be encoded as PNG: " + errors.message;
  return false;
}

}  // namespace scrpack
