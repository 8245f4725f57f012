#include "pictures/jpeg_picture.h"

#include <algorithm>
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
// back to the one setjmp in Decoder::run. run makes every libjpeg call
// itself, so the jump crosses libjpeg's C frames and these callbacks alone;
// every C++ object the run touches lives in the Decoder, outside them.
struct ErrorJump {
  jpeg_error_mgr base;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool too_many_scans;  // the scan watch stopped the decoder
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

// libjpeg's progress monitor: called before the decoder reads each part of
// its input, so it sees every scan before the scan's data is read.
struct ScanWatch {
  jpeg_progress_mgr base;     // first: libjpeg hands back a pointer to it
  int scan;                   // the number of the last scan counted
  int scans[MAX_COMPONENTS];  // how many scans held each component
};

void watchScans(j_common_ptr common) {
  const j_decompress_ptr cinfo = reinterpret_cast<j_decompress_ptr>(common);
  ScanWatch* watch = reinterpret_cast<ScanWatch*>(common->progress);
  if (cinfo->input_scan_number == watch->scan) return;
  watch->scan = cinfo->input_scan_number;
  for (int i = 0; i < cinfo->comps_in_scan; ++i) {
    int& count = watch->scans[cinfo->cur_comp_info[i]->component_index];
    if (++count > kMaxScansOfComponent) {
      ErrorJump* error = reinterpret_cast<ErrorJump*>(common->err);
      error->too_many_scans = true;
      std::longjmp(error->jump, 1);
    }
  }
}

// How many scans the picture holds, read from its markers up to EOI as the
// decoder reads them, without decoding any: the data of a scan ends at the
// first marker that is no restart marker.
int countScans(const unsigned char* data, size_t size) {
  int scans = 0;
  size_t at = 2;  // past SOI
  while (at + 1 < size) {
    const void* found = std::memchr(data + at, 0xFF, size - at);
    if (!found) break;
    at = static_cast<size_t>(static_cast<const unsigned char*>(found) - data);
    if (at + 1 >= size) break;
    const unsigned char marker = data[at + 1];
    if (marker == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    // A stuffed zero, TEM, RST0 to RST7: no length follows.
    if (marker == 0x00 || marker == 0x01 ||
        (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9 || at + 3 >= size) break;
    if (marker == 0xDA) ++scans;
    at += 2 + (size_t{data[at + 2]} << 8 | data[at + 3]);
  }
  return scans;
}

// The fewest bytes that the entropy-coded data of the header's blocks can
// take with Huffman codes: every block of a sequential picture needs at
// least a DC and an end-of-block code (a bit each), and the first DC scan
// of a progressive one a bit per block, which every component has. Past its
// data the Huffman decoder warns, so this floor only refuses early what
// would be damage. Arithmetic coding has no floor: a plain picture of the
// largest size takes a few bytes, and past its data the decoder reads zeros
// as the standard says; kMaxPicturePixels and the scan limits bound its
// work.
int64_t fewestBytes(const jpeg_decompress_struct& cinfo) {
  if (cinfo.arith_code) return 0;
  int64_t blocks = 0;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const jpeg_component_info& c = cinfo.comp_info[i];
    blocks += int64_t{c.width_in_blocks} * int64_t{c.height_in_blocks};
  }
  return cinfo.progressive_mode ? blocks / 8 : blocks / 4;
}

int64_t roundUp(int64_t n, int64_t step) {
  return (n + step - 1) / step * step;
}

// What a decoder holds for the picture, as libjpeg allocates it: every
// coefficient when it keeps more than one scan (no more than it may use:
// past that it refuses the picture), a few rows of blocks of each
// component, and the pixels kept (decoded, turned, shrunk).
int64_t memoryFor(const jpeg_decompress_struct& cinfo, bool buffered,
                  int64_t pixels_kept) {
  int64_t coefficients = 0;
  int64_t rows = 0;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const jpeg_component_info& c = cinfo.comp_info[i];
    coefficients += roundUp(c.width_in_blocks, c.h_samp_factor) *
                    roundUp(c.height_in_blocks, c.v_samp_factor) *
                    int64_t{sizeof(JBLOCK)};
    rows += int64_t{c.width_in_blocks} * DCTSIZE * 3 * c.v_samp_factor *
            DCTSIZE * 4;
  }
  const int64_t kept =
      buffered ? std::min<int64_t>(coefficients, kMaxDecoderMemory) : 0;
  return (int64_t{1} << 20) + kept + rows + pixels_kept * 4 * 3;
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

enum class Mode { kHeader, kVerdict, kPixels };

class Decoder {
 public:
  Decoder(const unsigned char* data, size_t size) : data_(data), size_(size) {
    std::memset(&cinfo_, 0, sizeof cinfo_);
    std::memset(&error_, 0, sizeof error_);
    std::memset(&watch_, 0, sizeof watch_);
  }
  ~Decoder() { jpeg_destroy_decompress(&cinfo_); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Fills result_; in kPixels mode also pixels_, large enough to shrink to
  // the box.
  void run(Mode mode, int box_width, int box_height);

  PictureResult result_;
  Pixels pixels_;

 private:
  // The parts of the run that call nothing of libjpeg's.
  void settle();
  void takeHeader();
  bool refused(Mode mode);
  void chooseOutput(bool keep, int box_width, int box_height);
  bool missingComponent();
  void startPixels();
  JSAMPROW rowAt(JDIMENSION y);
  void keepRow(JDIMENSION y);
  void finishPixels();

  const unsigned char* data_;
  size_t size_;
  jpeg_decompress_struct cinfo_;
  ErrorJump error_;
  ScanWatch watch_;
  MemoryShare memory_;
  bool buffered_ = false;  // the decoder keeps every coefficient
  bool keep_ = false;      // pixels are kept
  bool cmyk_ = false;
  std::vector<unsigned char> row_;
};

// One function from setjmp to the last libjpeg call, as libjpeg's own
// example has it.
void Decoder::run(Mode mode, int box_width, int box_height) {
  cinfo_.err = jpeg_std_error(&error_.base);
  error_.base.error_exit = stopDecoding;
  error_.base.emit_message = onMessage;
  watch_.base.progress_monitor = watchScans;
  if (setjmp(error_.jump)) {
    settle();
    return;
  }
  jpeg_create_decompress(&cinfo_);
  cinfo_.mem->max_memory_to_use = kMaxDecoderMemory;
  cinfo_.progress = &watch_.base;
  jpeg_mem_src(&cinfo_, data_, static_cast<unsigned long>(size_));
  jpeg_save_markers(&cinfo_, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&cinfo_, TRUE);
  takeHeader();
  if (mode == Mode::kHeader || refused(mode)) return;
  buffered_ = jpeg_has_multiple_scans(&cinfo_) != FALSE;
  if (mode == Mode::kVerdict && buffered_) {
    // Only the verdict of a picture whose coefficients are kept anyway:
    // every scan is entropy decoded, which is where damage shows, and no
    // inverse DCT runs.
    memory_.take(&decoderMemory(), memoryFor(cinfo_, true, 0));
    jpeg_read_coefficients(&cinfo_);
  } else {
    chooseOutput(mode == Mode::kPixels, box_width, box_height);
    jpeg_calc_output_dimensions(&cinfo_);
    const int64_t kept =
        mode == Mode::kPixels
            ? int64_t{cinfo_.output_width} * int64_t{cinfo_.output_height}
            : 0;
    memory_.take(&decoderMemory(), memoryFor(cinfo_, buffered_, kept));
    jpeg_start_decompress(&cinfo_);
  }
  // The scans of a picture of several are all read by now.
  if (buffered_ && missingComponent()) return;
  // Rows: the pixels kept, or the one scan decoded as the rows are read.
  if (mode == Mode::kPixels || !buffered_) {
    startPixels();
    while (cinfo_.output_scanline < cinfo_.output_height) {
      const JDIMENSION y = cinfo_.output_scanline;
      JSAMPROW row = rowAt(y);
      jpeg_read_scanlines(&cinfo_, &row, 1);
      keepRow(y);
    }
  }
  jpeg_finish_decompress(&cinfo_);
  finishPixels();
}

void Decoder::settle() {
  pixels_ = Pixels();
  if (error_.too_many_scans) {
    result_.status = PictureStatus::kDamaged;
    result_.detail = "more than " + std::to_string(kMaxScansOfComponent) +
                     " scans of one colour component, which no encoder writes";
    return;
  }
  // Out of the memory it may use: too large, not damaged.
  const bool memory = error_.base.msg_code == JERR_NO_BACKING_STORE;
  result_.status = memory ? PictureStatus::kTooLarge : PictureStatus::kDamaged;
  result_.detail = memory ? "more than " +
                                std::to_string(kMaxDecoderMemory >> 20) +
                                " MiB to decode"
                          : std::string(error_.message);
}

void Decoder::takeHeader() {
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

bool Decoder::refused(Mode mode) {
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
  // Counted before decoding, so that such a picture costs nothing; the scan
  // watch holds each component to its share as the scans come.
  if (mode != Mode::kHeader && countScans(data_, size_) > kMaxScans) {
    result_.status = PictureStatus::kDamaged;
    result_.detail = "more than " + std::to_string(kMaxScans) +
                     " scans, which no encoder writes";
    return true;
  }
  return false;
}

void Decoder::chooseOutput(bool keep, int box_width, int box_height) {
  const J_COLOR_SPACE source = cinfo_.jpeg_color_space;
  keep_ = keep;
  cmyk_ = source == JCS_CMYK || source == JCS_YCCK;
  cinfo_.scale_denom = 8;
  if (!keep) {
    // Only the verdict: every scan is still entropy decoded to its end,
    // which is where damage shows, but at 1/8 the inverse DCT keeps the DC
    // alone, and no colour is made.
    cinfo_.scale_num = 1;
    cinfo_.do_fancy_upsampling = FALSE;
    cinfo_.dct_method = JDCT_IFAST;
    if (source == JCS_YCbCr || source == JCS_GRAYSCALE) {
      cinfo_.out_color_space = JCS_GRAYSCALE;
    }
    return;
  }
  // The box holds the picture as shown; the decoder scales it as stored.
  const PictureHeader& header = result_.header;
  const bool swaps = orientationSwaps(header.orientation);
  int want_width = 0;
  int want_height = 0;
  fitSize(swaps ? header.height : header.width,
          swaps ? header.width : header.height, box_width, box_height,
          &want_width, &want_height);
  if (swaps) std::swap(want_width, want_height);
  cinfo_.scale_num = static_cast<unsigned>(
      scaleFor(header.width, header.height, want_width, want_height));
  cinfo_.out_color_space = cmyk_ ? JCS_CMYK : JCS_EXT_BGRX;
}

bool Decoder::missingComponent() {
  for (int c = 0; c < cinfo_.num_components; ++c) {
    if (watch_.scans[c] > 0) continue;
    // The decoder would show it grey or black without a word.
    result_.status = PictureStatus::kDamaged;
    result_.detail = "no scan holds colour component " + std::to_string(c + 1) +
                     " of " + std::to_string(cinfo_.num_components);
    return true;
  }
  return false;
}

void Decoder::startPixels() {
  const size_t width = cinfo_.output_width;
  row_.resize(width * static_cast<size_t>(cinfo_.output_components));
  if (keep_) {
    pixels_.width = static_cast<int>(cinfo_.output_width);
    pixels_.height = static_cast<int>(cinfo_.output_height);
    pixels_.data.resize(width * cinfo_.output_height);
  }
}

JSAMPROW Decoder::rowAt(JDIMENSION y) {
  if (!keep_ || cmyk_) return row_.data();
  return reinterpret_cast<JSAMPROW>(pixels_.data.data() +
                                    size_t{y} * cinfo_.output_width);
}

void Decoder::keepRow(JDIMENSION y) {
  if (!keep_ || !cmyk_) return;
  const size_t width = cinfo_.output_width;
  const bool inverted = cinfo_.saw_Adobe_marker != FALSE;
  for (size_t x = 0; x < width; ++x) {
    pixels_.data[size_t{y} * width + x] = cmykToRgb(&row_[4 * x], inverted);
  }
}

void Decoder::finishPixels() {
  if (!keep_ || cmyk_) return;
  // BGRX in memory is 0xXXRRGGBB on a little-endian machine.
  for (uint32_t& p : pixels_.data) p &= 0xFFFFFF;
}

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
  decoder->run(mode, box_width, box_height);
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

DecoderMemory& decoderMemory() {
  static DecoderMemory memory(kMaxDecodersMemory);
  return memory;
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
