// The contact sheet as `scrunpack show` lays it out in a window of any
// size: as many columns as fit, cells shrunk down to a legible size when
// that shows every entry at once, and below that a sheet that scrolls.
// Labels stay in the 8 x 8 font at every size. Free of any window system.
#ifndef SCRPACK_PICTURES_SHEET_VIEW_H_
#define SCRPACK_PICTURES_SHEET_VIEW_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pictures/contact_sheet.h"

namespace scrpack {

constexpr uint32_t kPickedEdge = 0xFFD700;
constexpr uint32_t kScrollTrack = 0x404040;
constexpr uint32_t kScrollThumb = 0xA0A0A0;

class SheetView {
 public:
  // The smallest thumbnail box: its labels still hold 16 characters a line.
  static constexpr int kMinThumbWidth = 128;
  static constexpr int kMinThumbHeight = kMinThumbWidth * 3 / 4;
  static constexpr int kScrollBarWidth = 8;

  // A sheet of |count| entries in a window of |width| x |height|.
  SheetView(size_t count, int width, int height);

  // The window that holds a sheet of |count| entries at full size, laid
  // out as the sheet's file is.
  static void fullSize(size_t count, int* width, int* height);
  // The smallest window that holds one cell of the smallest size.
  static void minimumSize(int* width, int* height);

  size_t count() const { return count_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int thumbWidth() const { return thumbWidth_; }
  int thumbHeight() const { return thumbHeight_; }
  int cellHeight() const { return cellHeight_; }
  // Characters per label line.
  size_t textColumns() const;

  // Whether the rows are taller than the window; the scroll bar then takes
  // the right edge.
  bool scrolls() const { return rows_ * cellHeight_ > height_; }
  // How far the sheet is scrolled, in pixels from its top.
  int top() const { return top_; }
  // Scrolls to |top|, held between the sheet's top and its end.
  void scrollTo(int top);
  // Scrolls as little as needs be for the whole cell of |index| to show,
  // its top first where the window is lower than a cell.
  void keepInSight(size_t index);
  // The rows wholly in the window (the top row alone when none is).
  int firstRowInSight() const;
  int lastRowInSight() const;

  // Places in the window, the scroll taken into account.
  Rect cell(size_t index) const;
  Rect thumbBox(size_t index) const;
  void textOrigin(size_t index, int line, int* x, int* y) const;
  // The entry whose cell holds the window's pixel; -1 for none.
  int indexAt(int x, int y) const;
  // The scroll bar's moving part; empty when the sheet does not scroll.
  Rect scrollThumb() const;

 private:
  size_t count_;
  int width_;
  int height_;
  int thumbWidth_ = 0;
  int thumbHeight_ = 0;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  int columns_ = 1;
  int rows_ = 1;
  int left_ = 0;  // the grid's left edge, centred in the room left for it
  int top_ = 0;
};

// Thumbnails shrunk to a view's thumbnail box, each made when first drawn
// and kept until the box changes.
class ViewThumbnails {
 public:
  const Pixels& fitted(size_t index, const Pixels& thumbnail, int boxWidth,
                       int boxHeight);

 private:
  int boxWidth_ = 0;
  int boxHeight_ = 0;
  std::vector<Pixels> fitted_;
  std::vector<bool> made_;
};

// The window's picture: the cells in sight, the picked one edged, and the
// scroll bar where the sheet scrolls.
Pixels drawView(const SheetView& view, const std::vector<SheetEntry>& entries,
                size_t picked, ViewThumbnails* thumbnails);

}  // namespace scrpack

#endif  // SCRPACK_PICTURES_SHEET_VIEW_H_
