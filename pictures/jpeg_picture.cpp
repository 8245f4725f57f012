#include "pictures/jpeg_picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// jpeglib.h expects size_t and FILE declared before it.
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace scrpack {
namespace {

// libjpeg reports errors through callbacks that must not return; they jump
// back to the one setjmp in Decoder::run, over libjpeg's C frames only.
// Every C++ object the run touches lives in the Decoder, outside that frame.
struct ErrorJump {
  jpeg_error_mgr base;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stopDecoding(j_common_ptr cinfo) {
  ErrorJump* error = reinterpret_cast<ErrorJump*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, error->message);
  std::longjmp(error->jump, 1);
}

// A warning is damage: the decoder guessed at missing or corrupt data.
void onMessage(j_common_ptr cinfo, int level) {
  if (level < 0) stopDecoding(cinfo);
}

// The fewest bytes that the entropy-coded data of the header's blocks can
// take: with Huffman codes, every block of a sequential picture needs at
// least a DC and an end-of-block code (a bit each), and the first DC scan
// of a progressive one a bit per block. Arithmetic coding adapts to plain
// areas and has no hard floor, but even a blank picture takes more than a
// byte per thousand blocks; past its data the decoder reads zeros without
// a warning, so this floor is what bounds its time.
int64_t fewestBytes(const jpeg_decompress_struct& cinfo) {
  int64_t blocks = 0;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const jpeg_component_info& c = cinfo.comp_info[i];
    blocks += int64_t{c.width_in_blocks} * int64_t{c.height_in_blocks};
  }
  if (cinfo.arith_code) return blocks / 1024;
  return cinfo.progressive_mode ? blocks / 8 : blocks / 4;
}

// The smallest scale n / 8 whose output still covers the wanted size.
int scaleFor(int width, int height, int want_width, int want_height) {
  for (int n = 1; n < 8; ++n) {
    if ((int64_t{width} * n + 7) / 8 >= want_width &&
        (int64_t{height} * n + 7) / 8 >= want_height) {
      return n;
    }
  }
  return 8;
}

uint32_t cmykToRgb(const unsigned char* p, bool inverted) {
  // Adobe's CMYK JPEGs store the inks inverted.
  const uint32_t c = inverted ? p[0] : 255u - p[0];
  const uint32_t m = inverted ? p[1] : 255u - p[1];
  const uint32_t y = inverted ? p[2] : 255u - p[2];
  const uint32_t k = inverted ? p[3] : 255u - p[3];
  return (c * k / 255) << 16 | (m * k / 255) << 8 | (y * k / 255);
}

class Decoder {
 public:
  Decoder(const unsigned char* data, size_t size) : data_(data), size_(size) {
    std::memset(&cinfo_, 0, sizeof cinfo_);
    std::memset(&error_, 0, sizeof error_);
  }
  ~Decoder() { jpeg_destroy_decompress(&cinfo_); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Fills result_; decodes when |decode| is set, into pixels_ large enough
  // to shrink to the box when the box is above 0 x 0.
  void run(bool decode, int box_width, int box_height);

  PictureResult result_;
  Pixels pixels_;

 private:
  void readHeader();
  bool refused();
  void decodeRows(int want_width, int want_height);

  const unsigned char* data_;
  size_t size_;
  jpeg_decompress_struct cinfo_;
  ErrorJump error_;
  std::vector<unsigned char> row_;
};

void Decoder::run(bool decode, int box_width, int box_height) {
  cinfo_.err = jpeg_std_error(&error_.base);
  error_.base.error_exit = stopDecoding;
  error_.base.emit_message = onMessage;
  if (setjmp(error_.jump)) {
    // Out of the memory it may use: too large, not damaged.
    const bool memory = error_.base.msg_code == JERR_NO_BACKING_STORE;
    result_.status =
        memory ? PictureStatus::kTooLarge : PictureStatus::kDamaged;
    result_.detail = memory ? "more than " +
                                  std::to_string(kMaxDecoderMemory >> 20) +
                                  " MiB to decode"
                            : std::string(error_.message);
    pixels_ = Pixels();
    return;
  }
  jpeg_create_decompress(&cinfo_);
  cinfo_.mem->max_memory_to_use = kMaxDecoderMemory;
  readHeader();
  if (refused() || !decode) return;
  int want_width = 0;
  int want_height = 0;
  if (box_width > 0 && box_height > 0) {
    // The box holds the picture as shown; the decoder scales it as stored.
    const PictureHeader& header = result_.header;
    const bool swaps = orientationSwaps(header.orientation);
    fitSize(swaps ? header.height : header.width,
            swaps ? header.width : header.height, box_width, box_height,
            &want_width, &want_height);
    if (swaps) std::swap(want_width, want_height);
  }
  decodeRows(want_width, want_height);
}

void Decoder::readHeader() {
  jpeg_mem_src(&cinfo_, data_, static_cast<unsigned long>(size_));
  jpeg_save_markers(&cinfo_, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo_, TRUE);
  PictureHeader& header = result_.header;
  header.width = static_cast<int>(cinfo_.image_width);
  header.height = static_cast<int>(cinfo_.image_height);
  header.components = cinfo_.num_components;
  header.progressive = cinfo_.progressive_mode != FALSE;
  for (jpeg_saved_marker_ptr m = cinfo_.marker_list; m; m = m->next) {
    const int found = exifOrientation(m->data, m->data_length);
    if (m->marker == JPEG_APP0 + 1 && found != 1) header.orientation = found;
  }
}

bool Decoder::refused() {
  const PictureHeader& header = result_.header;
  const int64_t pixels = int64_t{header.width} * header.height;
  const std::string size =
      std::to_string(header.width) + " x " + std::to_string(header.height);
  if (fewestBytes(cinfo_) > static_cast<int64_t>(size_)) {
    result_.status = PictureStatus::kDamaged;
    result_.detail = "its header claims " + size + " pixels, more than its " +
                     std::to_string(size_) + " bytes can hold";
    return true;
  }
  if (pixels > kMaxPicturePixels) {
    result_.status = PictureStatus::kTooLarge;
    result_.detail = size + " pixels, more than " +
                     std::to_string(kMaxPicturePixels) + " are refused";
    return true;
  }
  return false;
}

void Decoder::decodeRows(int want_width, int want_height) {
  const bool keep = want_width > 0 && want_height > 0;
  const J_COLOR_SPACE source = cinfo_.jpeg_color_space;
  const bool cmyk = source == JCS_CMYK || source == JCS_YCCK;
  cinfo_.scale_num = static_cast<unsigned>(
      keep ? scaleFor(result_.header.width, result_.header.height, want_width,
                      want_height)
           : 1);
  cinfo_.scale_denom = 8;
  if (keep) {
    cinfo_.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  } else {
    // Only the verdict: every scan is still entropy decoded to its end,
    // which is where damage shows, but no colour is made.
    cinfo_.do_fancy_upsampling = FALSE;
    cinfo_.dct_method = JDCT_IFAST;
    if (source == JCS_YCbCr || source == JCS_GRAYSCALE) {
      cinfo_.out_color_space = JCS_GRAYSCALE;
    }
  }
  jpeg_start_decompress(&cinfo_);
  const size_t width = cinfo_.output_width;
  const size_t stride = width * static_cast<size_t>(cinfo_.output_components);
  row_.resize(stride);
  if (keep) {
    pixels_.width = static_cast<int>(cinfo_.output_width);
    pixels_.height = static_cast<int>(cinfo_.output_height);
    pixels_.data.resize(width * cinfo_.output_height);
  }
  while (cinfo_.output_scanline < cinfo_.output_height) {
    const size_t y = cinfo_.output_scanline;
    JSAMPROW target = row_.data();
    if (keep && !cmyk) {
      target = reinterpret_cast<JSAMPROW>(pixels_.data.data() + y * width);
    }
    jpeg_read_scanlines(&cinfo_, &target, 1);
    if (keep && cmyk) {
      const bool inverted = cinfo_.saw_Adobe_marker != FALSE;
      for (size_t x = 0; x < width; ++x) {
        pixels_.data[y * width + x] = cmykToRgb(&row_[4 * x], inverted);
      }
    }
  }
  jpeg_finish_decompress(&cinfo_);
  if (keep) {
    // BGRX in memory is 0xXXRRGGBB on a little-endian machine.
    for (uint32_t& p : pixels_.data) p &= 0xFFFFFF;
  }
}

enum class Mode { kHeader, kVerdict, kPixels };

PictureResult decode(const unsigned char* data, size_t size, Mode mode,
                     int box_width, int box_height, Pixels* out) {
  PictureResult result;
  if (size == 0) {
    result.status = PictureStatus::kEmpty;
    return result;
  }
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) {
    result.status = PictureStatus::kNotJpeg;
    return result;
  }
  // On the heap: libjpeg's state is large for a worker thread's stack.
  std::unique_ptr<Decoder> decoder(new Decoder(data, size));
  decoder->run(mode != Mode::kHeader, mode == Mode::kPixels ? box_width : 0,
               mode == Mode::kPixels ? box_height : 0);
  if (decoder->result_.status == PictureStatus::kSound && out &&
      mode == Mode::kPixels) {
    const PictureHeader& header = decoder->result_.header;
    Pixels turned = orient(decoder->pixels_, header.orientation);
    int fit_width = 0;
    int fit_height = 0;
    fitSize(turned.width, turned.height, box_width, box_height, &fit_width,
            &fit_height);
    *out = shrink(turned, fit_width, fit_height);
  }
  return decoder->result_;
}

}  // namespace

PictureResult readPictureHeader(const unsigned char* data, size_t size) {
  return decode(data, size, Mode::kHeader, 0, 0, nullptr);
}

PictureResult decodePicture(const unsigned char* data, size_t size,
                            int box_width, int box_height, Pixels* pixels) {
  if (box_width > 0 && box_height > 0) {
    return decode(data, size, Mode::kPixels, box_width, box_height, pixels);
  }
  return decode(data, size, Mode::kVerdict, 0, 0, nullptr);
}

std::string describePicture(const PictureResult& result) {
  switch (result.status) {
    case PictureStatus::kSound:
      return std::string();
    case PictureStatus::kEmpty:
      return "empty (size 0)";
    case PictureStatus::kNotJpeg:
      return "not a JPEG picture";
    case PictureStatus::kDamaged:
      return "damaged picture (" + result.detail + ")";
    case PictureStatus::kTooLarge:
      return "picture too large (" + result.detail + ")";
  }
  return std::string();
}

}  // namespace scrpack
