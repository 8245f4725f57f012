#include "pictures/sheet_viewer.h"

#include <algorithm>

namespace scrpack {

ViewerChange SheetViewer::key(uint32_t code) {
  const size_t count = layout_.count();
  if (count == 0) {
    return code == kViewerEscape ? ViewerChange::kQuit : ViewerChange::kNone;
  }
  if (showing_) {
    if (code != kViewerEscape) return ViewerChange::kNone;
    showing_ = false;
    return ViewerChange::kRedraw;
  }
  const size_t columns = static_cast<size_t>(layout_.columns());
  const size_t before = picked_;
  switch (code) {
    case kViewerEscape:
      return ViewerChange::kQuit;
    case kViewerEnter:
      showing_ = true;
      return ViewerChange::kRedraw;
    case kViewerLeft:
      if (picked_ > 0) --picked_;
      break;
    case kViewerRight:
      if (picked_ + 1 < count) ++picked_;
      break;
    case kViewerUp:
      if (picked_ >= columns) picked_ -= columns;
      break;
    case kViewerDown:
      if (picked_ + columns < count) picked_ += columns;
      break;
    default:
      break;
  }
  return picked_ != before ? ViewerChange::kRedraw : ViewerChange::kNone;
}

ViewerChange SheetViewer::click(int x, int y) {
  if (showing_) {
    showing_ = false;
    return ViewerChange::kRedraw;
  }
  const int index = layout_.indexAt(x, y);
  if (index < 0 || static_cast<size_t>(index) == picked_) {
    return ViewerChange::kNone;
  }
  picked_ = static_cast<size_t>(index);
  return ViewerChange::kRedraw;
}

Pixels pickedSheet(const Pixels& sheet, const SheetLayout& layout,
                   size_t picked) {
  Pixels out = sheet;
  if (picked >= layout.count()) return out;
  const Rect c = layout.cell(picked);
  constexpr int kEdge = 3;
  for (int y = c.y; y < c.y + c.height && y < out.height; ++y) {
    for (int x = c.x; x < c.x + c.width && x < out.width; ++x) {
      const bool edge = x < c.x + kEdge || y < c.y + kEdge ||
                        x >= c.x + c.width - kEdge ||
                        y >= c.y + c.height - kEdge;
      if (edge) {
        out.data[static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                 static_cast<size_t>(x)] = kPickedEdge;
      }
    }
  }
  return out;
}

Pixels centred(const Pixels& picture, int width, int height) {
  Pixels out;
  out.width = width;
  out.height = height;
  out.data.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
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
