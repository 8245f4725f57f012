/*
 * Implements PngWriter over libpng, which writes the file into a string through a write callback.
 * libpng's errors longjmp back to a setjmp that each public method sets before it calls libpng.
 * fail() then keeps the message, destroys the libpng structs and clears the bytes. Calls go open,
 * write for each band, then finish; after any failure, each later call returns false.
 */
#include <png.h>

#include <csetjmp>
#include <new>
#include <string>
#include <vector>

#include "pictures/png_file.h"

namespace scrpack {
namespace {

// libpng's errors jump back to the setjmp of the PngWriter call that made
// the libpng call; its message is kept here.
struct PngErrors {
  std::string message;
};

// libpng requires that this never returns. The message goes to the PngErrors registered in open,
// and png_longjmp unwinds to the setjmp of the running call.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  static_cast<PngErrors*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

// Warnings are dropped and never stop the encoding.
void onPngWarning(png_structp, png_const_charp) {}

// No exception may cross libpng's C frames: a failed append becomes
// libpng's error.
void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
  // The jump is taken only after the try block has ended, not from inside the handler.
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

}  // namespace

// Everything that lives across a jump is here, outside the calls' frames.
struct PngWriter::State {
  std::string bytes;
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngErrors errors;
  std::vector<unsigned char> row;
  // Counts the rows written so far; it is also the row of the picture that write reads next.
  int written = 0;  // rows
  bool failed = false;

  // Frees libpng's structs when a writer dies before finishing.
  ~State() { end(); }
  void end() {
    // Frees both structs; the nulls after it make a second call do nothing.
    if (png) png_destroy_write_struct(&png, &info);
    png = nullptr;
    info = nullptr;
  }
  bool fail(std::string* error) {
    *error = errors.message.empty()
                 ? "cannot be encoded as PNG"
                 : "cannot be encoded as PNG: " + errors.message;
    failed = true;
    end();
    // Cleared so that bytes() never gives a partial file.
    bytes.clear();
    return false;
  }
};

PngWriter::PngWriter() : state_(new State) {}

PngWriter::~PngWriter() = default;

const std::string& PngWriter::bytes() const { return state_->bytes; }

bool PngWriter::open(int width, int height, std::string* error) {
  State& s = *state_;
  // Holds one row as R, G and B bytes, 3 per pixel.
  s.row.resize(3 * static_cast<size_t>(width));
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.errors, onPngError,
                                  onPngWarning);
  if (!s.png) return s.fail(error);
  s.info = png_create_info_struct(s.png);
  // Any libpng error in the calls below jumps back here and returns false. When info is null, the
  // || skips setjmp.
  if (!s.info || setjmp(png_jmpbuf(s.png))) return s.fail(error);
  png_set_write_fn(s.png, &s.bytes, onPngWrite, onPngFlush);
  png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // One filter, not libpng's trial of five on every row, and zlib's fastest
  // level.
  png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_level(s.png, 1);
  png_write_info(s.png, s.info);
  return true;
}

bool PngWriter::write(const Pixels& picture, int rows, std::string* error) {
  State& s = *state_;
  if (s.failed) return false;
  // The jump buffer set by open points into a frame that is gone once open returns, so each call
  // must set its own.
  if (setjmp(png_jmpbuf(s.png))) return s.fail(error);
  // Rows written to written + rows - 1 of the picture must exist. Each 0x00RRGGBB pixel becomes
  // its R, G and B bytes.
  for (const int end = s.written + rows; s.written < end; ++s.written) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t p = picture.at(x, s.written);
      unsigned char* out = s.row.data() + 3 * static_cast<size_t>(x);
      out[0] = static_cast<unsigned char>(p >> 16);
      out[1] = static_cast<unsigned char>(p >> 8);
      out[2] = static_cast<unsigned char>(p);
    }
    png_write_row(s.png, s.row.data());
  }
  return true;
}

bool PngWriter::finish(std::string* error) {
  State& s = *state_;
  if (s.failed) return false;
  if (setjmp(png_jmpbuf(s.png))) return s.fail(error);
  // Writes the file's last chunks. end() then frees the structs while the bytes stay for bytes().
  png_write_end(s.png, s.info);
  s.end();
  return true;
}

}  // namespace scrpack
