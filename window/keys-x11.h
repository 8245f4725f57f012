// What an X11 key press is to the window: the key by its keysym and the
// character it types. Used only by the X11 display method.
#ifndef SCRPACK_WINDOW_KEYS_X11_H_
#define SCRPACK_WINDOW_KEYS_X11_H_

#include <X11/X.h>

#include <cstdint>

#include "window/key_rules.h"

namespace scrpack {

// What a key is to the window, by its keysym.
WindowKey windowKeyOf(KeySym symbol);

// The Unicode character a key press types, from XLookupString's result:
// Latin-1 text is Unicode's first 256 code points, and Unicode keysyms
// carry theirs. kNoCharacter when it types none.
uint32_t characterOf(KeySym symbol, const char* typed, int count);

}  // namespace scrpack

#endif  // SCRPACK_WINDOW_KEYS_X11_H_
