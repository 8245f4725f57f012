#include "tests/hostile_jpeg.h"

#include <cstdint>
#include <vector>

namespace scrpack {
namespace test {
namespace {

// Entropy-coded bits, most significant first, with 0xFF bytes stuffed and
// the last byte padded with ones, as JPEG wants them.
class BitWriter {
 public:
  void put(uint32_t bits, int count) {
    for (int i = count - 1; i >= 0; --i) {
      byte_ = static_cast<uint8_t>(static_cast<uint32_t>(byte_) << 1 |
                                   ((bits >> i) & 1u));
      if (++filled_ == 8) flush();
    }
  }
  std::string finish() {
    while (filled_ != 0) put(1, 1);
    return std::move(out_);
  }

 private:
  void flush() {
    out_ += static_cast<char>(byte_);
    if (byte_ == 0xFF) out_ += '\0';
    byte_ = 0;
    filled_ = 0;
  }
  std::string out_;
  uint8_t byte_ = 0;
  int filled_ = 0;
};

std::string segment(uint8_t marker, const std::string& body) {
  const size_t length = body.size() + 2;
  return std::string("\xFF", 1) + static_cast<char>(marker) +
         static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) +
         body;
}

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// Runs of |blocks| end-of-block codes: symbol r << 4 (EOBr) gets the code r
// in four bits, then r bits of the run's length above 2^r.
std::string endOfBlockRuns(int64_t blocks) {
  BitWriter bits;
  while (blocks > 0) {
    const int64_t run = blocks < 32767 ? blocks : 32767;
    int r = 0;
    while ((int64_t{2} << r) <= run) ++r;
    bits.put(static_cast<uint32_t>(r), 4);
    if (r > 0) bits.put(static_cast<uint32_t>(run - (int64_t{1} << r)), r);
    blocks -= run;
  }
  return bits.finish();
}

std::string scan(int first, int last, int high, int low,
                 const std::string& data) {
  return segment(0xDA, bytes({1, 1, 0x00, first, last, high << 4 | low})) +
         data;
}

}  // namespace

std::string scanBomb(int width, int height, int refinements) {
  const int64_t blocks = int64_t{(width + 7) / 8} * ((height + 7) / 8);
  std::string jpeg("\xFF\xD8", 2);
  jpeg += segment(0xDB, bytes({0}) + std::string(64, '\x01'));
  jpeg += segment(0xC2, bytes({8, height >> 8, height & 0xFF, width >> 8,
                               width & 0xFF, 1, 1, 0x11, 0}));
  // DC: one symbol, category 0 (a difference of 0), coded as a single 0 bit.
  jpeg += segment(
      0xC4, bytes({0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // AC: the end-of-block runs EOB0 to EOB14, four bits each.
  std::string ac =
      bytes({0x10, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  for (int r = 0; r <= 14; ++r) ac += static_cast<char>(r << 4);
  jpeg += segment(0xC4, ac);
  // Grey 128 is a DC of 0 in every block: one 0 bit each.
  BitWriter dc;
  for (int64_t b = 0; b < blocks; ++b) dc.put(0, 1);
  jpeg += scan(0, 0, 0, 0, dc.finish());
  const std::string runs = endOfBlockRuns(blocks);
  const int coarsest = refinements;
  for (int k = 1; k < 64; ++k) {
    jpeg += scan(k, k, 0, coarsest, runs);
    for (int low = coarsest - 1; low >= 0; --low) {
      jpeg += scan(k, k, low + 1, low, runs);
    }
  }
  return jpeg + "\xFF\xD9";
}

}  // namespace test
}  // namespace scrpack
