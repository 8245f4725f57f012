/*
 * Asks the X server where the window may go. primaryMonitor uses RandR and falls back to the whole
 * default screen; workArea, frameExtents and hasState read 32-bit properties through longProperty,
 * which hands back data only of the asked type and format, so each caller reads the items as longs
 * and frees them with XFree.
 */
#include "window/screen-x11.h"

#include <X11/Xatom.h>

#include "window/library-x11.h"

namespace scrpack {
namespace {

// The 32-bit items of a property of |type|; null when there is none.
// XGetWindowProperty gives them as longs.
unsigned char* longProperty(Display* display, Window window, Atom property,
                            Atom type, long maxItems, unsigned long* count) {
  Atom actualType = None;
  int format = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  *count = 0;
  // Reads up to maxItems items from the start, leaving the property in place.
  if (XGetWindowProperty(display, window, property, 0, maxItems, False, type,
                         &actualType, &format, count, &after,
                         &data) != Success ||
      !data) {
    return nullptr;
  }
  // Data of another type or item size is freed here, so callers never see it.
  if (actualType != type || format != 32) {
    XFree(data);
    *count = 0;
    return nullptr;
  }
  return data;
}

}  // namespace

ScreenRect primaryMonitor(Display* display) {
  const int screen = DefaultScreen(display);
  ScreenRect rect = {0, 0, DisplayWidth(display, screen),
                     DisplayHeight(display, screen)};
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // The primary output and the current screen resources need RandR 1.3; with an older version the
  // whole screen stands.
  if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor) || (major == 1 && minor < 3)) {
    return rect;
  }
  const Window root = RootWindow(display, screen);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) return rect;
  const RROutput primary = XRRGetOutputPrimary(display, root);
  // No primary output set, or one without a CRTC, also leaves the whole screen; with a primary at
  // x 1920 of 1280 x 1024 the result is {1920, 0, 1280, 1024}.
  if (primary != 0) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, primary);
    if (output && output->crtc != 0) {
      XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
      if (crtc && crtc->width > 0 && crtc->height > 0) {
        rect = {crtc->x, crtc->y, static_cast<int>(crtc->width),
                static_cast<int>(crtc->height)};
      }
      if (crtc) XRRFreeCrtcInfo(crtc);
    }
    if (output) XRRFreeOutputInfo(output);
  }
  // Each XRR result is freed by its own function, the resources last.
  XRRFreeScreenResources(resources);
  return rect;
}

bool workArea(Display* display, Atom workAreaAtom, ScreenRect* area) {
  unsigned long count = 0;
  unsigned char* data = longProperty(display, DefaultRootWindow(display),
                                     workAreaAtom, XA_CARDINAL, 4, &count);
  if (!data) return false;
  bool found = false;
  // _NET_WORKAREA holds x, y, width and height per desktop; reading 4 items takes the first
  // desktop's, and a zero size counts as none.
  if (count == 4) {
    const long* box = reinterpret_cast<const long*>(data);
    found = box[2] > 0 && box[3] > 0;
    if (found) {
      *area = {static_cast<int>(box[0]), static_cast<int>(box[1]),
               static_cast<int>(box[2]), static_cast<int>(box[3])};
    }
  }
  XFree(data);
  return found;
}

void frameExtents(Display* display, Window window, Atom extentsAtom, int* left,
                  int* top) {
  *left = *top = 0;
  unsigned long count = 0;
  unsigned char* data =
      longProperty(display, window, extentsAtom, XA_CARDINAL, 4, &count);
  if (!data) return;
  if (count == 4) {
    // The extents come as left, right, top, bottom, so items 0 and 2 are the ones needed.
    const long* extents = reinterpret_cast<const long*>(data);
    *left = static_cast<int>(extents[0]);
    *top = static_cast<int>(extents[2]);
  }
  XFree(data);
}

bool hasState(Display* display, Window window, Atom stateAtom, Atom first,
              Atom second) {
  unsigned long count = 0;
  unsigned char* data =
      longProperty(display, window, stateAtom, XA_ATOM, 64, &count);
  if (!data) return false;
  const Atom* states = reinterpret_cast<const Atom*>(data);
  bool found = false;
  // At most 64 states are read; every one is checked against both atoms.
  for (unsigned long i = 0; i < count; ++i) {
    found = found || states[i] == first || states[i] == second;
  }
  XFree(data);
  return found;
}

}  // namespace scrpack
