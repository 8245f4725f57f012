// The contact sheet: every entry of a pack in slot order, as a thumbnail
// with its slot number and stored name beneath in the 8 x 8 font, or as a
// marked box with the reason where the entry is no sound picture.
#ifndef SCRPACK_PICTURES_CONTACT_SHEET_H_
#define SCRPACK_PICTURES_CONTACT_SHEET_H_

#include <cstddef>
#include <string>
#include <vector>

#include "pictures/pixels.h"

namespace scrpack {

constexpr int kThumbWidth = 192;
constexpr int kThumbHeight = 144;
constexpr uint32_t kSheetBackground = 0x202020;
constexpr uint32_t kSheetText = 0xFFFFFF;
constexpr uint32_t kProblemFill = 0x400000;
constexpr uint32_t kProblemEdge = 0xFF3030;

struct SheetEntry {
  int slot = 0;
  std::string name;     // as stored; every byte is drawn as its glyph
  Pixels thumbnail;     // fits kThumbWidth x kThumbHeight
  std::string problem;  // empty for a sound picture
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
};

// Where each cell, thumbnail box and text line of a sheet of |count|
// entries lies.
class SheetLayout {
 public:
  static constexpr int kColumnsMax = 6;
  static constexpr int kTextColumns = kThumbWidth / 8;
  static constexpr int kTextLines = 2;

  explicit SheetLayout(size_t count);
  int width() const;
  int height() const;
  int columns() const { return columns_; }
  size_t count() const { return count_; }
  Rect cell(size_t index) const;
  Rect thumbBox(size_t index) const;
  // The top left pixel of text line |line| beneath the thumbnail.
  void textOrigin(size_t index, int line, int* x, int* y) const;
  // How many pixel rows from the top are finished once the first |drawn|
  // entries are drawn: whole rows of cells, and all once every entry is.
  int rowsDrawn(size_t drawn) const;
  // The entry whose cell holds the pixel; -1 for none.
  int indexAt(int x, int y) const;

 private:
  size_t count_;
  int columns_;
  int rows_;
};

// The glyphs that show |name|, one byte of the font each. A name that is
// UTF-8 text (well-formed, with a byte above 0x7F) gets one glyph per
// character: the code page 437 glyph where the font has the character,
// kMissingGlyph where it has none. Other names show each byte's glyph.
std::string nameGlyphs(const std::string& name);
constexpr unsigned char kMissingGlyph = 0xFE;  // a small square

// The label beneath a thumbnail, in glyphs, cut into the lines drawn, each
// of at most |columns| characters.
std::vector<std::string> labelLines(
    int slot, const std::string& name,
    size_t columns = static_cast<size_t>(SheetLayout::kTextColumns));

// Cuts text into lines of at most |columns| bytes, after a space where one
// fits, at most |lines| of them.
std::vector<std::string> wrapText(const std::string& text, size_t columns,
                                  size_t lines);

// Draws text in the 8 x 8 font: set pixels of each glyph get |colour|,
// the others are left as they are. Clipped to the picture.
void drawText(Pixels* picture, int x, int y, const std::string& text,
              uint32_t colour);

// A problem's box: filled, edged, the reason written inside.
void drawProblem(Pixels* picture, const Rect& box, const std::string& reason);

// The sheet of |layout| with no cell drawn yet.
Pixels blankSheet(const SheetLayout& layout);
// Draws the cells of entries[first] onward into a sheet of |layout|, which
// holds at least as many entries.
void drawCells(const SheetLayout& layout,
               const std::vector<SheetEntry>& entries, size_t first,
               Pixels* drawn);
// The sheet of |entries|, all drawn.
Pixels drawSheet(const std::vector<SheetEntry>& entries);

}  // namespace scrpack

#endif  // SCRPACK_PICTURES_CONTACT_SHEET_H_
