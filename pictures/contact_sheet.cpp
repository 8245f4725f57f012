/*
 * Lays out and draws a contact sheet: a grid of equal cells, each a thumbnail box with up to
 * SheetLayout::kTextLines label lines below it. SheetLayout works from the entry count alone:
 * columns are min(count, kColumnsMax) and at least 1, rows are count divided by kColumnsMax
 * rounded up and at least 1. Cells run row by row; indexAt() maps a pixel back to an index.
 * drawSheet() makes a blank sheet and then has drawCells() paint every entry. Because drawCells()
 * takes a first index, a sheet can also be drawn in parts. Every drawing helper clips to the
 * picture's edges and to nothing else.
 */
#include "pictures/contact_sheet.h"

#include <algorithm>

#include "format/utf8.h"
#include "window/cp437.h"
#include "window/font.h"

namespace scrpack {
namespace {

constexpr int kPad = 8;
constexpr int kTextGap = 4;
constexpr int kLineHeight = kGlyphHeight + 2;
constexpr int kCellWidth = kThumbWidth + 2 * kPad;
// From the top, a cell holds the pad, the thumbnail box, the gap, the label lines and the pad
// again; its width is the box with a pad on each side.
constexpr int kCellHeight = kPad + kThumbHeight + kTextGap +
                            SheetLayout::kTextLines * kLineHeight + kPad;

// The rectangle is clipped to the picture, so one that lies partly or wholly outside it is
// allowed; a rectangle with a width or height of 0 or less paints nothing.
void fill(Pixels* picture, const Rect& r, uint32_t colour) {
  for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, picture->height);
       ++y) {
    for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, picture->width);
         ++x) {
      picture
          ->data[static_cast<size_t>(y) * static_cast<size_t>(picture->width) +
                 static_cast<size_t>(x)] = colour;
    }
  }
}

// The four strips lie inside r's edges; the corners are painted twice.
void frame(Pixels* picture, const Rect& r, int thickness, uint32_t colour) {
  fill(picture, {r.x, r.y, r.width, thickness}, colour);
  fill(picture, {r.x, r.y + r.height - thickness, r.width, thickness}, colour);
  fill(picture, {r.x, r.y, thickness, r.height}, colour);
  fill(picture, {r.x + r.width - thickness, r.y, thickness, r.height}, colour);
}

void blit(Pixels* picture, const Pixels& source, int left, int top) {
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < source.width; ++x) {
      const int tx = left + x;
      const int ty = top + y;
      // Clipped only to the picture and not to any box, so a source placed past a cell's edge
      // paints into its neighbours.
      if (tx < 0 || ty < 0 || tx >= picture->width || ty >= picture->height) {
        continue;
      }
      picture
          ->data[static_cast<size_t>(ty) * static_cast<size_t>(picture->width) +
                 static_cast<size_t>(tx)] = source.at(x, y);
    }
  }
}

}  // namespace

// An empty sheet still gets one column and one row, which holds the "no entries" text; kColumnsMax
// + 1 entries give kColumnsMax columns and two rows.
SheetLayout::SheetLayout(size_t count)
    : count_(count),
      columns_(static_cast<int>(
          std::max<size_t>(1, std::min<size_t>(count, kColumnsMax)))),
      rows_(static_cast<int>(
          std::max<size_t>(1, (count + static_cast<size_t>(kColumnsMax) - 1) /
                                  static_cast<size_t>(kColumnsMax)))) {}

int SheetLayout::width() const { return columns_ * kCellWidth; }
int SheetLayout::height() const { return rows_ * kCellHeight; }

Rect SheetLayout::cell(size_t index) const {
  const int i = static_cast<int>(index);
  // Row by row: with 3 columns, index 4 lies in column 1 of row 1.
  return {(i % columns_) * kCellWidth, (i / columns_) * kCellHeight, kCellWidth,
          kCellHeight};
}

Rect SheetLayout::thumbBox(size_t index) const {
  const Rect c = cell(index);
  return {c.x + kPad, c.y + kPad, kThumbWidth, kThumbHeight};
}

void SheetLayout::textOrigin(size_t index, int line, int* x, int* y) const {
  const Rect box = thumbBox(index);
  *x = box.x;
  *y = box.y + box.height + kTextGap + line * kLineHeight;
}

// Gives the pixel height of the rows whose cells are all drawn: with 3 columns, 5 drawn cells give
// one full row, so kCellHeight. A row that is only partly filled counts once every entry is drawn,
// and then the whole height is given.
int SheetLayout::rowsDrawn(size_t drawn) const {
  if (drawn >= count_) return height();
  return static_cast<int>(drawn / static_cast<size_t>(columns_)) * kCellHeight;
}

// The inverse of cell(): with 3 columns and 5 entries, a point in column 2 of row 1 gives index 5,
// past the count, so -1, as for any point outside the grid.
int SheetLayout::indexAt(int x, int y) const {
  if (x < 0 || y < 0) return -1;
  const int column = x / kCellWidth;
  const int row = y / kCellHeight;
  if (column >= columns_ || row >= rows_) return -1;
  const size_t index = static_cast<size_t>(row * columns_ + column);
  return index < count_ ? static_cast<int>(index) : -1;
}

// Makes each glyph one byte, so that columns can be counted in bytes. A name that is not UTF-8 is
// kept byte for byte and shown as CP437. In a UTF-8 name, each code point becomes its CP437 byte,
// and one with no CP437 glyph becomes kMissingGlyph.
std::string nameGlyphs(const std::string& name) {
  if (!isUtf8Text(name)) return name;
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  std::string glyphs;
  for (size_t at = 0; at < name.size();) {
    uint32_t codePoint = 0;
    at += decodeUtf8(bytes + at, name.size() - at, &codePoint);
    const int glyph = unicodeToCp437(codePoint);
    glyphs.push_back(static_cast<char>(glyph < 0 ? kMissingGlyph : glyph));
  }
  return glyphs;
}

std::vector<std::string> labelLines(int slot, const std::string& name,
                                    size_t columns) {
  // Names are cut, never broken at spaces: every character of them is
  // shown.
  const std::string text = std::to_string(slot) + " " + nameGlyphs(name);
  std::vector<std::string> out;
  if (columns == 0) return out;
  // The text is cut into runs of |columns| characters. For slot 3 and "Cat.jpg" at 4 columns this
  // gives "3 Ca", "t.jp", "g", as far as kTextLines allows; characters past the last line are not
  // shown.
  for (size_t at = 0; at < text.size() && out.size() < SheetLayout::kTextLines;
       at += columns) {
    out.push_back(text.substr(at, columns));
  }
  return out;
}

// Wraps at spaces: "cannot be read" at 8 columns gives "cannot" and "be read". The first cut falls
// on the 'e' of "be", so the line ends after the space at 6, and the trailing space is then
// trimmed.
std::vector<std::string> wrapText(const std::string& text, size_t columns,
                                  size_t lines) {
  std::vector<std::string> out;
  if (columns == 0) return out;
  size_t at = 0;
  while (at < text.size() && out.size() < lines) {
    size_t end = std::min(text.size(), at + columns);
    // Break after the last space that fits, unless the word is longer
    // than a line.
    if (end < text.size() && text[end] != ' ') {
      const size_t space = text.rfind(' ', end - 1);
      // A space at the line's own start would give an empty line, so a word longer than a line is
      // cut at |columns| instead.
      if (space != std::string::npos && space > at) end = space + 1;
    }
    std::string line = text.substr(at, end - at);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return out;
}

void drawText(Pixels* picture, int x, int y, const std::string& text,
              uint32_t colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Bit b of row r, counted from the least significant bit, is the pixel b columns right of the
    // glyph's left edge; clear bits leave what is beneath, so text is drawn over the background.
    const unsigned char* rows = glyphRows(static_cast<unsigned char>(text[i]));
    const int left = x + static_cast<int>(i) * kGlyphWidth;
    for (int r = 0; r < kGlyphHeight; ++r) {
      for (int b = 0; b < kGlyphWidth; ++b) {
        const int px = left + b;
        const int py = y + r;
        if (!(rows[r] & (1u << b)) || px < 0 || py < 0 ||
            px >= picture->width || py >= picture->height) {
          continue;
        }
        picture->data[static_cast<size_t>(py) *
                          static_cast<size_t>(picture->width) +
                      static_cast<size_t>(px)] = colour;
      }
    }
  }
}

void drawProblem(Pixels* picture, const Rect& box, const std::string& reason) {
  fill(picture, box, kProblemFill);
  frame(picture, box, 2, kProblemEdge);
  // Leaves a 4-pixel margin on each side for the text; the first line starts 6 pixels down, below
  // the 2-pixel frame.
  const size_t columns = static_cast<size_t>((box.width - 8) / kGlyphWidth);
  const size_t lines = static_cast<size_t>((box.height - 8) / kLineHeight);
  int y = box.y + 6;
  for (const std::string& line : wrapText(reason, columns, lines)) {
    drawText(picture, box.x + 4, y, line, kSheetText);
    y += kLineHeight;
  }
}

Pixels blankSheet(const SheetLayout& layout) {
  Pixels sheet;
  sheet.width = layout.width();
  sheet.height = layout.height();
  sheet.data.assign(
      static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height),
      kSheetBackground);
  // With no entries, the text goes where the first label line of cell 0 would be.
  if (layout.count() == 0) {
    int x = 0;
    int y = 0;
    layout.textOrigin(0, 0, &x, &y);
    drawText(&sheet, x, y, "no entries", kSheetText);
  }
  return sheet;
}

void drawCells(const SheetLayout& layout,
               const std::vector<SheetEntry>& entries, size_t first,
               Pixels* drawn) {
  Pixels& sheet = *drawn;
  // Entry i is drawn in cell i, so a caller can start at |first| to add cells to a sheet that
  // already shows the earlier ones.
  for (size_t i = first; i < entries.size(); ++i) {
    const SheetEntry& entry = entries[i];
    const Rect box = layout.thumbBox(i);
    if (!entry.problem.empty()) {
      drawProblem(&sheet, box, entry.problem);
    } else {
      // Centred in its box, with integer division leaving an odd pixel to the right or bottom; a
      // thumbnail larger than its box gets a negative offset and spills past the box, clipped only
      // by the sheet.
      blit(&sheet, entry.thumbnail,
           box.x + (box.width - entry.thumbnail.width) / 2,
           box.y + (box.height - entry.thumbnail.height) / 2);
    }
    int line = 0;
    for (const std::string& text : labelLines(entry.slot, entry.name)) {
      int x = 0;
      int y = 0;
      layout.textOrigin(i, line++, &x, &y);
      drawText(&sheet, x, y, text, kSheetText);
    }
  }
}

Pixels drawSheet(const std::vector<SheetEntry>& entries) {
  const SheetLayout layout(entries.size());
  Pixels sheet = blankSheet(layout);
  drawCells(layout, entries, 0, &sheet);
  return sheet;
}

}  // namespace scrpack
