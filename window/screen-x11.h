// What the X11 window asks of the X server: the primary monitor and the
// properties a window manager sets. Used only by the X11 display method.
#ifndef SCRPACK_WINDOW_SCREEN_X11_H_
#define SCRPACK_WINDOW_SCREEN_X11_H_

#include <X11/Xlib.h>

namespace scrpack {

struct ScreenRect {
  int x, y, width, height;
};

// The primary monitor's place on the screen (RandR 1.3), or the whole
// screen where there is no such thing.
ScreenRect primaryMonitor(Display* display);

// The first desktop's work area (_NET_WORKAREA on the root window): the
// screen less the panels of a window manager. False without one.
bool workArea(Display* display, Atom workAreaAtom, ScreenRect* area);

// The left and top widths of the frame a window manager put around
// |window| (_NET_FRAME_EXTENTS); 0 without one.
void frameExtents(Display* display, Window window, Atom extentsAtom, int* left,
                  int* top);

// Whether |window|'s _NET_WM_STATE holds one of the two given atoms.
bool hasState(Display* display, Window window, Atom stateAtom, Atom first,
              Atom second);

}  // namespace scrpack

#endif  // SCRPACK_WINDOW_SCREEN_X11_H_
