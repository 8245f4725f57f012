// What `scrunpack show` does with keys and clicks: a contact sheet with one
// entry picked, or the picked picture alone. Free of any window system:
// the window layer hands over the key codes it enters and the clicks.
#ifndef SCRPACK_PICTURES_SHEET_VIEWER_H_
#define SCRPACK_PICTURES_SHEET_VIEWER_H_

#include <cstddef>
#include <cstdint>

#include "pictures/contact_sheet.h"
#include "window/key_rules.h"

namespace scrpack {

// The keys the viewer answers, by the codes the window layer enters.
constexpr uint32_t kViewerUp = scanKeyCode(WindowKey::kUp);
constexpr uint32_t kViewerDown = scanKeyCode(WindowKey::kDown);
constexpr uint32_t kViewerLeft = scanKeyCode(WindowKey::kLeft);
constexpr uint32_t kViewerRight = scanKeyCode(WindowKey::kRight);
constexpr uint32_t kViewerEnter = kEnterCode;
constexpr uint32_t kViewerEscape = kEscapeCode;

constexpr uint32_t kPickedEdge = 0xFFD700;

enum class ViewerChange { kNone, kRedraw, kQuit };

class SheetViewer {
 public:
  explicit SheetViewer(const SheetLayout& layout) : layout_(layout) {}

  // Arrows move the pick on the sheet, Enter shows the picked picture,
  // Escape goes back to the sheet, and on the sheet ends the viewer.
  ViewerChange key(uint32_t code);
  // A click on the sheet picks the entry under it; on a picture it goes
  // back to the sheet with that picture picked.
  ViewerChange click(int x, int y);

  bool showingPicture() const { return showing_; }
  size_t picked() const { return picked_; }

 private:
  SheetLayout layout_;
  size_t picked_ = 0;
  bool showing_ = false;
};

// The sheet with the picked entry's cell edged.
Pixels pickedSheet(const Pixels& sheet, const SheetLayout& layout,
                   size_t picked);

// |picture| centred on black in a picture of |width| x |height|.
Pixels centred(const Pixels& picture, int width, int height);

}  // namespace scrpack

#endif  // SCRPACK_PICTURES_SHEET_VIEWER_H_
