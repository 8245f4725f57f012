// What `scrunpack show` does with keys, clicks, the mouse wheel and the
// window's size: a contact sheet laid out for the window with one entry
// picked and kept in sight, or the picked picture alone. Free of any
// window system: the window layer hands over the key codes it enters.
#ifndef SCRPACK_PICTURES_SHEET_VIEWER_H_
#define SCRPACK_PICTURES_SHEET_VIEWER_H_

#include <cstddef>
#include <cstdint>

#include "pictures/sheet_view.h"
#include "window/key_rules.h"

namespace scrpack {

// The keys the viewer answers, by the codes the window layer enters.
constexpr uint32_t kViewerHome = scanKeyCode(WindowKey::kHome);
constexpr uint32_t kViewerUp = scanKeyCode(WindowKey::kUp);
constexpr uint32_t kViewerPageUp = scanKeyCode(WindowKey::kPageUp);
constexpr uint32_t kViewerLeft = scanKeyCode(WindowKey::kLeft);
constexpr uint32_t kViewerRight = scanKeyCode(WindowKey::kRight);
constexpr uint32_t kViewerEnd = scanKeyCode(WindowKey::kEnd);
constexpr uint32_t kViewerDown = scanKeyCode(WindowKey::kDown);
constexpr uint32_t kViewerPageDown = scanKeyCode(WindowKey::kPageDown);
constexpr uint32_t kViewerEnter = kEnterCode;
constexpr uint32_t kViewerEscape = kEscapeCode;

enum class ViewerChange { kNone, kRedraw, kQuit };

class SheetViewer {
 public:
  // A sheet of |count| entries in a window of |width| x |height|.
  SheetViewer(size_t count, int width, int height)
      : view_(count, width, height) {}

  // Arrows, Page Up and Down, Home and End move the pick on the sheet and
  // scroll it into sight; Enter shows the picked picture, Escape goes back
  // to the sheet, and on the sheet ends the viewer.
  ViewerChange key(uint32_t code);
  // A click on the sheet picks the entry under it; on a picture it goes
  // back to the sheet with that picture picked.
  ViewerChange click(int x, int y);
  // The wheel turned |notches| away from the user (negative: towards):
  // the sheet scrolls a row a notch, the pick staying in sight with it.
  ViewerChange wheel(int notches);
  // The window took a new size: the sheet is laid out again for it, with
  // the pick in sight.
  ViewerChange resize(int width, int height);

  const SheetView& view() const { return view_; }
  bool showingPicture() const { return showing_; }
  size_t picked() const { return picked_; }

 private:
  ViewerChange pick(size_t index);

  SheetView view_;
  size_t picked_ = 0;
  bool showing_ = false;
};

// |picture| centred on black in a picture of |width| x |height|.
Pixels centred(const Pixels& picture, int width, int height);

}  // namespace scrpack

#endif  // SCRPACK_PICTURES_SHEET_VIEWER_H_
