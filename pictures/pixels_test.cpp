/*
 * Checks the pixel helpers against small hand-made inputs. exif() builds an APP1 segment with one
 * IFD0 entry in either byte order, which is then read whole, cut short, pointed past its end and
 * given a wrong identifier. A numbered 3 x 2 picture shows where each orientation puts each pixel,
 * a table of sizes checks fitSize, and a 4 x 2 picture checks shrink's rounded averages.
 */
#include "pictures/pixels.h"

#include <gtest/gtest.h>

#include <string>

namespace scrpack {
namespace {

// An APP1 segment's contents with one IFD0 entry: tag, type, count, value.
std::string exif(bool big, uint16_t tag, uint16_t type, uint32_t count,
                 uint16_t value) {
  // Writes the low 16 bits of v in the byte order chosen by big.
  auto u16 = [big](uint32_t v) {
    return big ? std::string{static_cast<char>(v >> 8), static_cast<char>(v)}
               : std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
  };
  auto u32 = [&](uint32_t v) {
    return big ? u16(v >> 16) + u16(v & 0xFFFF)
               : u16(v & 0xFFFF) + u16(v >> 16);
  };
  // The layout is a 6-byte identifier, byte order, 42, and an IFD0 offset of 8 (just past the TIFF
  // header). Then come a count of 1, one 12-byte entry whose SHORT value is padded to 4 bytes, and
  // a next-IFD offset of 0: 32 bytes in all.
  return std::string("Exif\0\0", 6) + (big ? "MM" : "II") + u16(42) + u32(8) +
         u16(1) + u16(tag) + u16(type) + u32(count) + u16(value) + u16(0) +
         u32(0);
}

int orientationOf(const std::string& app1) {
  return exifOrientation(reinterpret_cast<const unsigned char*>(app1.data()),
                         app1.size());
}

TEST(Pixels, ExifOrientationIsReadInBothByteOrdersAndDamageGivesOne) {
  EXPECT_EQ(orientationOf(exif(false, 0x0112, 3, 1, 6)), 6);
  EXPECT_EQ(orientationOf(exif(true, 0x0112, 3, 1, 8)), 8);
  EXPECT_EQ(orientationOf(exif(false, 0x0110, 3, 1, 6)), 1) << "other tag";
  EXPECT_EQ(orientationOf(exif(false, 0x0112, 4, 1, 6)), 1) << "not a SHORT";
  EXPECT_EQ(orientationOf(exif(false, 0x0112, 3, 1, 9)), 1) << "out of range";
  const std::string sound = exif(true, 0x0112, 3, 1, 3);
  // The cuts run from 0 to 25 bytes, and the one entry ends at byte 28, so each cut loses part of
  // the entry or more.
  for (size_t cut = 0; cut < sound.size() - 6; ++cut) {
    EXPECT_EQ(orientationOf(sound.substr(0, cut)), 1) << "cut at " << cut;
  }
  std::string far = sound;
  // Byte 13 is the low byte of the big-endian IFD0 offset, so the offset becomes 127 in a 32-byte
  // segment.
  far[13] = 0x7F;  // IFD0 far past the end
  EXPECT_EQ(orientationOf(far), 1);
  // The identifier differs from "Exif\0\0" while the TIFF header after it is sound, so only the
  // identifier check can give the 1.
  EXPECT_EQ(orientationOf(std::string("XMP\0\0\0MM\0*\0\0\0\x08", 14)), 1);
}

// A 3 x 2 picture whose pixels are their own indexes:
//   0 1 2
//   3 4 5
Pixels numbered() {
  Pixels p;
  p.width = 3;
  p.height = 2;
  p.data = {0, 1, 2, 3, 4, 5};
  return p;
}

// Each case lists the shown picture's pixels row by row. The height is 6 over the width because
// the picture has 6 pixels. Orientation 6 shows 3 0 on top: the stored left column, read bottom
// up.
TEST(Pixels, EveryOrientationTurnsAsAViewerShows) {
  struct Case {
    int orientation;
    int width;
    std::vector<uint32_t> shown;
  };
  const Case cases[] = {
      {1, 3, {0, 1, 2, 3, 4, 5}},  // as stored
      {2, 3, {2, 1, 0, 5, 4, 3}},  // mirrored left to right
      {3, 3, {5, 4, 3, 2, 1, 0}},  // turned half round
      {4, 3, {3, 4, 5, 0, 1, 2}},  // mirrored top to bottom
      {5, 2, {0, 3, 1, 4, 2, 5}},  // transposed
      {6, 2, {3, 0, 4, 1, 5, 2}},  // turned right
      {7, 2, {5, 2, 4, 1, 3, 0}},  // transversed
      {8, 2, {2, 5, 1, 4, 0, 3}},  // turned left
  };
  for (const Case& c : cases) {
    const Pixels shown = orient(numbered(), c.orientation);
    EXPECT_EQ(shown.width, c.width) << c.orientation;
    EXPECT_EQ(shown.height, 6 / c.width) << c.orientation;
    EXPECT_EQ(shown.data, c.shown) << c.orientation;
  }
}

TEST(Pixels, FitKeepsTheShapeAndNeverEnlarges) {
  struct Case {
    int width, height, box_width, box_height, fit_width, fit_height;
  };
  // {10000, 1}: the width binds, and 192/10000 rounds to 0, which is raised to 1. {65535, 65535}:
  // the height binds because 65535*144 < 65535*192, which gives 144 x 144.
  const Case cases[] = {
      {4000, 3000, 192, 144, 192, 144}, {3000, 4000, 192, 144, 108, 144},
      {100, 50, 192, 144, 100, 50},     {10000, 1, 192, 144, 192, 1},
      {1, 65000, 192, 144, 1, 144},     {65535, 65535, 192, 144, 144, 144},
  };
  for (const Case& c : cases) {
    int w = 0;
    int h = 0;
    fitSize(c.width, c.height, c.box_width, c.box_height, &w, &h);
    EXPECT_EQ(w, c.fit_width) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.fit_height) << c.width << "x" << c.height;
  }
}

// The second target pixel averages three 0xFF0000 pixels and one 0x00FF00. Red is (765+2)/4 = 0xBF
// and green is (255+2)/4 = 0x40.
TEST(Pixels, ShrinkAveragesEachArea) {
  Pixels p;
  p.width = 4;
  p.height = 2;
  p.data = {0x000000, 0x0000FF, 0xFF0000, 0xFF0000,
            0x000000, 0x0000FF, 0xFF0000, 0x00FF00};
  const Pixels half = shrink(p, 2, 1);
  ASSERT_EQ(half.data.size(), 2u);
  EXPECT_EQ(half.data[0], 0x000080u);
  EXPECT_EQ(half.data[1], 0xBF4000u);
}

}  // namespace
}  // namespace scrpack
