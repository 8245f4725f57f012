// The window's fixed rules that need no window system: the title taken
// from the program's path, the centred placement, and a resizable
// window's place in the screen's work area. The display methods
// of every platform share them.
#ifndef SCRPACK_WINDOW_WINDOW_RULES_H_
#define SCRPACK_WINDOW_WINDOW_RULES_H_

#include <cstddef>
#include <string>

namespace scrpack {

// The program's path is read with room for this many characters.
constexpr size_t kTitlePathChars = 127;

// The file name of |programPath| (cut to kTitlePathChars first): the text
// after its last separator, cut before its last dot; a name without a dot
// is used whole. Both '/' and '\\' separate.
std::string windowTitle(const std::string& programPath);

struct WindowPlace {
  int x = 0;
  int y = 0;
};

// The outer top-left corner that centres a client area of |clientWidth| x
// |clientHeight| on a display of |displayWidth| x |displayHeight|: each
// halved difference rounded down, also when it is negative.
WindowPlace centredPlace(int displayWidth, int displayHeight, int clientWidth,
                         int clientHeight);

// Part of the screen in screen coordinates.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct WindowBox {
  int x = 0;  // the outer top-left corner
  int y = 0;
  int width = 0;  // the client area
  int height = 0;
};

// A resizable window in |area| (the part of the screen that panels leave
// free): the client area asked for, cut so that with a frame of
// |frameWidth| x |frameHeight| around it the window fits the area, but
// never below |minWidth| x |minHeight|; the outer window centred in the
// area, and moved into it where it is larger.
WindowBox placeInArea(const ScreenArea& area, int frameWidth, int frameHeight,
                      int width, int height, int minWidth, int minHeight);

}  // namespace scrpack

#endif  // SCRPACK_WINDOW_WINDOW_RULES_H_
