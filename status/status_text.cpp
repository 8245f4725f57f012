#include "status/status_text.h"

#include <algorithm>
#include <cstring>

#include "window/font.h"

namespace scrpack {
namespace {

size_t cellCount(int columns, int rows) {
  return static_cast<size_t>(std::max(0, columns)) *
         static_cast<size_t>(std::max(0, rows));
}

}  // namespace

StatusText::StatusText(Frame& frame, std::mutex& windowLock)
    : frame_(frame),
      windowLock_(windowLock),
      columns_(frame.width() / kGlyphWidth),
      rows_(frame.height() / kGlyphHeight),
      cells_(cellCount(columns_, rows_), 0),
      colours_(cellCount(columns_, rows_), 0),
      dirty_(cellCount(columns_, rows_), 0),
      dirtyRows_(static_cast<size_t>(std::max(0, rows_)), 0) {}

void StatusText::runPrints(const Prints& prints) {
  std::lock_guard<std::mutex> guard(windowLock_);
  prints();
}

size_t StatusText::ringRow(int row) const {
  return static_cast<size_t>((origin_ + row) % rows_);
}

unsigned char* StatusText::cells(int row) {
  return cells_.data() + ringRow(row) * static_cast<size_t>(columns_);
}

unsigned char* StatusText::cellColours(int row) {
  return colours_.data() + ringRow(row) * static_cast<size_t>(columns_);
}

unsigned char* StatusText::dirtyCells(int row) {
  return dirty_.data() + ringRow(row) * static_cast<size_t>(columns_);
}

void StatusText::writePiece(const unsigned char* bytes, int count) {
  const int row = cursor_.row;
  if (row < 0 || row >= rows_) return;
  const int first = std::max(0, cursor_.column);
  const int last = std::min(columns_, cursor_.column + count);
  if (first < last) {
    const size_t length = static_cast<size_t>(last - first);
    std::memcpy(cells(row) + first, bytes + (first - cursor_.column), length);
    std::memset(cellColours(row) + first, problemColour_ ? 1 : 0, length);
    std::memset(dirtyCells(row) + first, 1, length);
    dirtyRows_[ringRow(row)] = 1;
  }
}

void StatusText::scrollUp(int count) {
  if (count <= 0) return;
  // Once every row has scrolled out, the paint draws them all anew; more
  // changes nothing.
  pendingScroll_ += std::min(count, frame_.height() - pendingScroll_);
  if (rows_ <= 0) return;
  const int freed = std::min(count, rows_);
  origin_ = (origin_ + freed) % rows_;
  // Freed rows come in blank, every cell to be drawn: the paint draws them
  // whole instead of blanking the frame's rows first and drawing again.
  for (int row = rows_ - freed; row < rows_; ++row) {
    std::memset(cells(row), 0, static_cast<size_t>(columns_));
    std::memset(cellColours(row), 0, static_cast<size_t>(columns_));
    std::memset(dirtyCells(row), 1, static_cast<size_t>(columns_));
    dirtyRows_[ringRow(row)] = 1;
  }
}

void StatusText::paint() {
  if (pendingScroll_ > 0) {
    // The cells cover the frame exactly, so every freed pixel row lies in
    // freed cells, all of which are drawn below.
    frame_.moveUp(pendingScroll_ * kGlyphHeight);
    frame_.markAll();
    pendingScroll_ = 0;
  }
  for (int row = 0; row < rows_; ++row) {
    if (!dirtyRows_[ringRow(row)]) continue;
    dirtyRows_[ringRow(row)] = 0;
    drawDirtyCells(row);
    frame_.markRows(row * kGlyphHeight, row * kGlyphHeight + kGlyphHeight - 1);
  }
}

void StatusText::drawDirtyCells(int row) {
  // The eight pixels of every possible glyph row byte, bit 0 leftmost, in
  // either foreground: a row of a cell is then one copy.
  struct RowPixels {
    uint32_t pixels[256][kGlyphWidth];
    explicit RowPixels(uint32_t foreground) {
      for (unsigned bits = 0; bits < 256; ++bits) {
        for (int x = 0; x < kGlyphWidth; ++x) {
          pixels[bits][x] = (bits >> x) & 1u ? foreground : kTextBackground;
        }
      }
    }
  };
  static const RowPixels kRows[2] = {RowPixels(kTextForeground),
                                     RowPixels(kProblemForeground)};
  uint32_t* lines[kGlyphHeight];
  for (int y = 0; y < kGlyphHeight; ++y) {
    lines[y] = frame_.row(row * kGlyphHeight + y);
  }
  const unsigned char* text = cells(row);
  const unsigned char* colours = cellColours(row);
  unsigned char* dirty = dirtyCells(row);
  for (int column = 0; column < columns_; ++column) {
    if (!dirty[column]) continue;
    dirty[column] = 0;
    const unsigned char* glyph = glyphRows(text[column]);
    const size_t x = static_cast<size_t>(column) * kGlyphWidth;
    for (int y = 0; y < kGlyphHeight; ++y) {
      std::memcpy(lines[y] + x, kRows[colours[column]].pixels[glyph[y]],
                  sizeof kRows[0].pixels[0]);
    }
  }
}

}  // namespace scrpack
