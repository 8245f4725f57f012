/*
 * Turns keys, clicks, wheel turns and resizes into changes of the pick, the scroll and whether one
 * picture shows, each answering whether to redraw or quit. Moves of the pick go through pick(),
 * which scrolls it into sight; the wheel instead scrolls and pulls the pick into the rows in
 * sight.
 */
#include "pictures/sheet_viewer.h"

#include <algorithm>

namespace scrpack {

ViewerChange SheetViewer::key(uint32_t code) {
  const size_t count = view_.count();
  // An empty sheet answers only Escape, so Enter never shows a picture there.
  if (count == 0) {
    return code == kViewerEscape ? ViewerChange::kQuit : ViewerChange::kNone;
  }
  if (showing_) {
    if (code != kViewerEscape) return ViewerChange::kNone;
    showing_ = false;
    return ViewerChange::kRedraw;
  }
  const size_t columns = static_cast<size_t>(view_.columns());
  const size_t row = picked_ / columns;
  const size_t lastRow = (count - 1) / columns;
  // A page is the rows wholly in sight; the pick keeps its column.
  const size_t page = static_cast<size_t>(
      std::max(1, view_.lastRowInSight() - view_.firstRowInSight() + 1));
  const int pageHeight = static_cast<int>(page) * view_.cellHeight();
  switch (code) {
    case kViewerEscape:
      return ViewerChange::kQuit;
    case kViewerEnter:
      showing_ = true;
      return ViewerChange::kRedraw;
    case kViewerLeft:
      return picked_ > 0 ? pick(picked_ - 1) : ViewerChange::kNone;
    case kViewerRight:
      return pick(std::min(picked_ + 1, count - 1));
    case kViewerUp:
      return row > 0 ? pick(picked_ - columns) : ViewerChange::kNone;
    case kViewerDown:
      // A shorter last row clamps to the last entry: with 8 entries in 6 columns, Down from 1
      // gives min(7, 7) = 7.
      return row < lastRow ? pick(std::min(picked_ + columns, count - 1))
                           : ViewerChange::kNone;
    case kViewerHome:
      return pick(0);
    case kViewerEnd:
      return pick(count - 1);
    case kViewerPageUp:
      view_.scrollTo(view_.top() - pageHeight);
      // Worked, 31 entries in 5 columns with 4 rows a page: from 30 (row 6) Page Up gives row 2,
      // index 10, then row 0, index 0.
      return pick((row - std::min(row, page)) * columns + picked_ % columns);
    case kViewerPageDown:
      view_.scrollTo(view_.top() + pageHeight);
      return pick(
          std::min(std::min(row + page, lastRow) * columns + picked_ % columns,
                   count - 1));
    default:
      return ViewerChange::kNone;
  }
}

ViewerChange SheetViewer::pick(size_t index) {
  const int top = view_.top();
  const size_t before = picked_;
  picked_ = index;
  view_.keepInSight(picked_);
  // Comparing the scroll too means a repeat pick of a cell out of sight still redraws.
  return picked_ != before || view_.top() != top ? ViewerChange::kRedraw
                                                 : ViewerChange::kNone;
}

ViewerChange SheetViewer::click(int x, int y) {
  if (showing_) {
    showing_ = false;
    return ViewerChange::kRedraw;
  }
  const int index = view_.indexAt(x, y);
  if (index < 0) return ViewerChange::kNone;
  return pick(static_cast<size_t>(index));
}

ViewerChange SheetViewer::wheel(int notches) {
  if (showing_ || view_.count() == 0) return ViewerChange::kNone;
  const int top = view_.top();
  // Positive notches scroll towards the top; at either end the clamp leaves top unchanged and
  // nothing redraws.
  view_.scrollTo(top - notches * view_.cellHeight());
  if (view_.top() == top) return ViewerChange::kNone;
  // The pick moves in its column to the nearest row wholly in sight.
  const size_t columns = static_cast<size_t>(view_.columns());
  const size_t first = static_cast<size_t>(view_.firstRowInSight());
  const size_t last = static_cast<size_t>(view_.lastRowInSight());
  // Worked: at 800 x 600 one notch down from the top makes row 1 the first in sight, so pick 0
  // becomes 5.
  const size_t row = std::min(std::max(picked_ / columns, first), last);
  picked_ = std::min(row * columns + picked_ % columns, view_.count() - 1);
  return ViewerChange::kRedraw;
}

ViewerChange SheetViewer::resize(int width, int height) {
  if (width == view_.width() && height == view_.height()) {
    return ViewerChange::kNone;
  }
  // The new view starts unscrolled; keepInSight then brings the pick back, when there is one.
  view_ = SheetView(view_.count(), width, height);
  if (view_.count() > 0) view_.keepInSight(picked_);
  return ViewerChange::kRedraw;
}

Pixels centred(const Pixels& picture, int width, int height) {
  Pixels out;
  out.width = width;
  out.height = height;
  out.data.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // Negative when the picture is larger, so it is cropped evenly; the loops start at -top and
  // -left and stop at the window's edge.
  const int left = (width - picture.width) / 2;
  const int top = (height - picture.height) / 2;
  for (int y = std::max(0, -top); y < picture.height && top + y < height; ++y) {
    for (int x = std::max(0, -left); x < picture.width && left + x < width;
         ++x) {
      out.data[static_cast<size_t>(top + y) * static_cast<size_t>(width) +
               static_cast<size_t>(left + x)] = picture.at(x, y);
    }
  }
  return out;
}

}  // namespace scrpack
