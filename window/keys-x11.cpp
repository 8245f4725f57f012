/*
 * Turns an X11 key press into what the window acts on: windowKeyOf sorts a keysym into a
 * WindowKey, mapping each keypad key to its main key, and characterOf gives the Unicode character
 * typed, from XLookupString's bytes or from the keysym itself. Neither keeps state.
 */
#include "window/keys-x11.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace scrpack {

WindowKey windowKeyOf(KeySym symbol) {
  switch (symbol) {
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return WindowKey::kAlt;
    case XK_Return:
    case XK_KP_Enter:
      return WindowKey::kEnter;
    case XK_F1:
      return WindowKey::kF1;
    case XK_F2:
      return WindowKey::kF2;
    case XK_F3:
      return WindowKey::kF3;
    case XK_F4:
      return WindowKey::kF4;
    case XK_F5:
      return WindowKey::kF5;
    case XK_F6:
      return WindowKey::kF6;
    case XK_F7:
      return WindowKey::kF7;
    case XK_F8:
      return WindowKey::kF8;
    case XK_F9:
      return WindowKey::kF9;
    case XK_F10:
      return WindowKey::kF10;
    case XK_F11:
      return WindowKey::kF11;
    case XK_F12:
      return WindowKey::kF12;
    case XK_Up:
    case XK_KP_Up:
      return WindowKey::kUp;
    case XK_Down:
    case XK_KP_Down:
      return WindowKey::kDown;
    case XK_Left:
    case XK_KP_Left:
      return WindowKey::kLeft;
    case XK_Right:
    case XK_KP_Right:
      return WindowKey::kRight;
    case XK_Home:
    case XK_KP_Home:
      return WindowKey::kHome;
    case XK_End:
    case XK_KP_End:
      return WindowKey::kEnd;
    case XK_Prior:
    case XK_KP_Prior:
      return WindowKey::kPageUp;
    case XK_Next:
    case XK_KP_Next:
      return WindowKey::kPageDown;
    case XK_Insert:
    case XK_KP_Insert:
      return WindowKey::kInsert;
    case XK_Delete:
    case XK_KP_Delete:
      return WindowKey::kDelete;
    default:
      // Modifiers as IsModifierKey sees them, such as Shift or Control, are kModifier; every other
      // keysym not listed above is kCharacter, even one that types nothing.
      return IsModifierKey(symbol) ? WindowKey::kModifier
                                   : WindowKey::kCharacter;
  }
}

uint32_t characterOf(KeySym symbol, const char* typed, int count) {
  // One byte is a Latin-1 code; the cast stops a byte such as 0xE9 from widening to a negative
  // value.
  if (count == 1) return static_cast<unsigned char>(typed[0]);
  // A keysym whose top byte is 0x01 carries a Unicode code point in its low 24 bits: 0x010020AC
  // gives 0x20AC.
  if ((symbol & 0xFF000000UL) == 0x01000000UL) {
    return static_cast<uint32_t>(symbol & 0x00FFFFFFUL);
  }
  return kNoCharacter;
}

}  // namespace scrpack
