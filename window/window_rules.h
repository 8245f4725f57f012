// The window's fixed rules that need no window system: the title taken
// from the program's path and the centred placement. The display methods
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

}  // namespace scrpack

#endif  // SCRPACK_WINDOW_WINDOW_RULES_H_
