/*
 * Lays out a resizable view of a contact sheet whose cells keep the sheet file's framing around a
 * thumbnail box of changing size. The constructor tries thumbnail widths from kThumbWidth down in
 * steps of kThumbStep and keeps the first that shows every entry; if none does, it takes the
 * smallest and leaves room for a scroll bar. The view maps entries to rectangles and points back
 * to entries, and keeps a scroll offset in top_. ViewThumbnails caches each thumbnail fitted to
 * the current box, and drawView paints the rows in sight.
 */
#include "pictures/sheet_view.h"

#include <algorithm>

namespace scrpack {
namespace {

// How much a thumbnail box may shrink at a time in the search for the
// largest size that shows every entry.
constexpr int kThumbStep = 8;
// The picked cell's border thickness in pixels, drawn inside the cell.
constexpr int kEdge = 3;  // the picked cell's edge

// The room around a thumbnail box in a cell, and where its labels stand,
// as the sheet's file has them: the view keeps them at every cell size.
struct CellFrame {
  int extraWidth, extraHeight;  // the cell less its box
  int boxX, boxY;               // the box within its cell
  int textX, textY;             // label line 0 from the box's bottom left
  int lineStep;
};

// Measured once from the first cell of a one-entry SheetLayout. Every offset is relative to the
// cell or the box, so it holds at any box size.
const CellFrame& cellFrame() {
  static const CellFrame frame = [] {
    const SheetLayout one(1);
    const Rect c = one.cell(0);
    const Rect box = one.thumbBox(0);
    CellFrame f{};
    f.extraWidth = c.width - box.width;
    f.extraHeight = c.height - box.height;
    f.boxX = box.x - c.x;
    f.boxY = box.y - c.y;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    one.textOrigin(0, 0, &x0, &y0);
    one.textOrigin(0, 1, &x1, &y1);
    f.textX = x0 - box.x;
    // Measured from the box's bottom, so the labels move down as the box grows.
    f.textY = y0 - (box.y + box.height);
    f.lineStep = y1 - y0;
    return f;
  }();
  return frame;
}

// Clipped to the picture: a rectangle partly outside fills only its inside, and one wholly outside
// or empty fills nothing.
void fillRect(Pixels* picture, const Rect& r, uint32_t colour) {
  const int x0 = std::max(r.x, 0);
  const int x1 = std::min(r.x + r.width, picture->width);
  for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, picture->height);
       ++y) {
    uint32_t* row =
        picture->data.data() + static_cast<size_t>(y) * picture->width;
    for (int x = x0; x < x1; ++x) row[x] = colour;
  }
}

// Four bands along the rectangle's sides, each thickness pixels wide and laid inside it.
void edge(Pixels* picture, const Rect& r, int thickness, uint32_t colour) {
  fillRect(picture, {r.x, r.y, r.width, thickness}, colour);
  fillRect(picture, {r.x, r.y + r.height - thickness, r.width, thickness},
           colour);
  fillRect(picture, {r.x, r.y, thickness, r.height}, colour);
  fillRect(picture, {r.x + r.width - thickness, r.y, thickness, r.height},
           colour);
}

// Copies source with its top left at (left, top), clipped on every side. A negative left skips the
// source's first -left columns.
void put(Pixels* picture, const Pixels& source, int left, int top) {
  const int x0 = std::max(0, -left);
  const int x1 = std::min(source.width, picture->width - left);
  for (int y = std::max(0, -top);
       y < source.height && top + y < picture->height; ++y) {
    for (int x = x0; x < x1; ++x) {
      picture->data[static_cast<size_t>(top + y) * picture->width +
                    static_cast<size_t>(left + x)] = source.at(x, y);
    }
  }
}

}  // namespace

// The width and height are raised to at least 1.
SheetView::SheetView(size_t count, int width, int height)
    : count_(count), width_(std::max(width, 1)), height_(std::max(height, 1)) {
  const CellFrame& f = cellFrame();
  // Counting at least one entry gives an empty sheet one column and one row.
  const size_t entries = std::max<size_t>(count_, 1);
  const auto layOut = [&](int thumbWidth, int room) {
    thumbWidth_ = thumbWidth;
    // The box keeps the kThumbWidth : kThumbHeight shape.
    thumbHeight_ = thumbWidth * kThumbHeight / kThumbWidth;
    cellWidth_ = thumbWidth_ + f.extraWidth;
    cellHeight_ = thumbHeight_ + f.extraHeight;
    // At least one column, even when a cell is wider than the room.
    const size_t fit = static_cast<size_t>(std::max(room / cellWidth_, 1));
    const size_t columns = std::min(fit, entries);
    columns_ = static_cast<int>(columns);
    rows_ = static_cast<int>((entries + columns - 1) / columns);
    // Centres the columns; the margin is 0 when they are wider than the room.
    left_ = std::max(0, (room - columns_ * cellWidth_) / 2);
  };
  // The largest cells that show every entry; failing that, the smallest,
  // with room for the scroll bar.
  for (int thumb = kThumbWidth; thumb >= kMinThumbWidth; thumb -= kThumbStep) {
    layOut(thumb, width_);
    // Keeps the first, and largest, width whose cells fit across and whose rows fit down.
    if (cellWidth_ <= width_ && rows_ * cellHeight_ <= height_) return;
  }
  // The columns are fitted to the room left of the scroll bar, so none lies under it.
  layOut(kMinThumbWidth, width_ - kScrollBarWidth);
}

void SheetView::fullSize(size_t count, int* width, int* height) {
  const SheetLayout layout(count);
  *width = layout.width();
  *height = layout.height();
}

void SheetView::minimumSize(int* width, int* height) {
  *width = kMinThumbWidth + cellFrame().extraWidth + kScrollBarWidth;
  *height = kMinThumbHeight + cellFrame().extraHeight;
}

size_t SheetView::textColumns() const {
  // One text column per 8 pixels of box width: a 100-pixel box gives 12.
  return static_cast<size_t>(thumbWidth_ / 8);
}

void SheetView::scrollTo(int top) {
  // The furthest scroll is the content's height less the view's, and 0 when the content fits.
  const int end = std::max(0, rows_ * cellHeight_ - height_);
  top_ = std::min(std::max(top, 0), end);
}

// Scrolls the least distance. When the cell is taller than the view, the second check wins and
// shows its top.
void SheetView::keepInSight(size_t index) {
  if (index >= count_) return;
  const int cellTop = static_cast<int>(index / columns_) * cellHeight_;
  int top = top_;
  if (cellTop + cellHeight_ > top + height_)
    top = cellTop + cellHeight_ - height_;
  if (cellTop < top) top = cellTop;
  scrollTo(top);
}

int SheetView::firstRowInSight() const {
  // first is the first row starting at or below top_, and last is the last row ending within the
  // view. When no row fits wholly, both give the row under top_. Example: rows of 100, top_ 150
  // and a view 120 high give first 2 and last 1, so both give row 1.
  const int first = (top_ + cellHeight_ - 1) / cellHeight_;
  const int last = std::min(rows_ - 1, (top_ + height_) / cellHeight_ - 1);
  return last < first ? top_ / cellHeight_ : first;
}

int SheetView::lastRowInSight() const {
  const int first = (top_ + cellHeight_ - 1) / cellHeight_;
  const int last = std::min(rows_ - 1, (top_ + height_) / cellHeight_ - 1);
  return last < first ? top_ / cellHeight_ : last;
}

Rect SheetView::cell(size_t index) const {
  const int i = static_cast<int>(index);
  // y is relative to the view, so it may be negative or past its bottom.
  return {left_ + (i % columns_) * cellWidth_,
          (i / columns_) * cellHeight_ - top_, cellWidth_, cellHeight_};
}

Rect SheetView::thumbBox(size_t index) const {
  const Rect c = cell(index);
  const CellFrame& f = cellFrame();
  return {c.x + f.boxX, c.y + f.boxY, thumbWidth_, thumbHeight_};
}

void SheetView::textOrigin(size_t index, int line, int* x, int* y) const {
  const Rect box = thumbBox(index);
  const CellFrame& f = cellFrame();
  *x = box.x + f.textX;
  *y = box.y + box.height + f.textY + line * f.lineStep;
}

int SheetView::indexAt(int x, int y) const {
  // Gives -1 off the view, on the scroll bar, past the last column or row, and on the empty places
  // of the last row.
  if (x < left_ || y < 0 || y >= height_ || x >= width_) return -1;
  if (scrolls() && x >= width_ - kScrollBarWidth) return -1;
  const int column = (x - left_) / cellWidth_;
  const int row = (y + top_) / cellHeight_;
  if (column >= columns_ || row >= rows_) return -1;
  const size_t index = static_cast<size_t>(row * columns_ + column);
  return index < count_ ? static_cast<int>(index) : -1;
}

// The thumb's length is the view's share of the content, but at least twice the bar width; its
// travel maps top_ across the bar. Example: a view 250 high over content 1000 high gives a length
// of 62, a travel of 188, and y 94 at top_ 375.
Rect SheetView::scrollThumb() const {
  if (!scrolls()) return {};
  const int64_t content = int64_t{rows_} * cellHeight_;
  const int length =
      std::max(kScrollBarWidth * 2,
               static_cast<int>(int64_t{height_} * height_ / content));
  const int64_t travel = std::max<int64_t>(height_ - length, 0);
  const int y = static_cast<int>(travel * top_ / (content - height_));
  return {width_ - kScrollBarWidth, y, kScrollBarWidth, length};
}

const Pixels& ViewThumbnails::fitted(size_t index, const Pixels& thumbnail,
                                     int boxWidth, int boxHeight) {
  // Every fitted size depends on the box, so a new box empties the cache.
  if (boxWidth != boxWidth_ || boxHeight != boxHeight_) {
    boxWidth_ = boxWidth;
    boxHeight_ = boxHeight;
    fitted_.clear();
    made_.clear();
  }
  if (index >= fitted_.size()) {
    fitted_.resize(index + 1);
    made_.resize(index + 1, false);
  }
  // made_ marks entries already tried, so a thumbnail with no pixels is not tried again and stays
  // empty.
  if (!made_[index]) {
    made_[index] = true;
    if (thumbnail.width > 0 && thumbnail.height > 0) {
      int width = 0, height = 0;
      fitSize(thumbnail.width, thumbnail.height, boxWidth, boxHeight, &width,
              &height);
      fitted_[index] = shrink(thumbnail, width, height);
    }
  }
  return fitted_[index];
}

// Paints the background, then every entry in the rows from the one under top_ to the last one
// partly in sight. fillRect and put clip whatever reaches past the view.
Pixels drawView(const SheetView& view, const std::vector<SheetEntry>& entries,
                size_t picked, ViewThumbnails* thumbnails) {
  Pixels out;
  out.width = view.width();
  out.height = view.height();
  out.data.assign(static_cast<size_t>(out.width) * out.height,
                  kSheetBackground);
  int x = 0, y = 0;
  if (entries.empty()) {
    // An empty sheet shows its message where cell 0's first label line would stand.
    view.textOrigin(0, 0, &x, &y);
    drawText(&out, x, y, "no entries", kSheetText);
    return out;
  }
  const size_t columns = static_cast<size_t>(view.columns());
  const size_t firstRow = static_cast<size_t>(view.top() / view.cellHeight());
  // Rounds up, so a bottom row that is only partly in sight is still drawn.
  const size_t endRow = static_cast<size_t>(
      (view.top() + view.height() + view.cellHeight() - 1) / view.cellHeight());
  const size_t end = std::min(entries.size(), endRow * columns);
  for (size_t i = firstRow * columns; i < end; ++i) {
    const SheetEntry& entry = entries[i];
    const Rect box = view.thumbBox(i);
    if (!entry.problem.empty()) {
      drawProblem(&out, box, entry.problem);
    } else {
      const Pixels& thumb =
          thumbnails->fitted(i, entry.thumbnail, box.width, box.height);
      // Centred in its box.
      put(&out, thumb, box.x + (box.width - thumb.width) / 2,
          box.y + (box.height - thumb.height) / 2);
    }
    int line = 0;
    for (const std::string& text :
         labelLines(entry.slot, entry.name, view.textColumns())) {
      view.textOrigin(i, line++, &x, &y);
      drawText(&out, x, y, text, kSheetText);
    }
    // Drawn after the entry's thumbnail and labels, so it lies over them.
    if (i == picked) edge(&out, view.cell(i), kEdge, kPickedEdge);
  }
  // Drawn after the cells, so it covers any cell under it.
  if (view.scrolls()) {
    fillRect(&out,
             {view.width() - SheetView::kScrollBarWidth, 0,
              SheetView::kScrollBarWidth, view.height()},
             kScrollTrack);
    fillRect(&out, view.scrollThumb(), kScrollThumb);
  }
  return out;
}

}  // namespace scrpack
