/*
 * Window-system-free placement and title rules, as plain functions with no state.
 */
#include "window/window_rules.h"

#include <algorithm>

namespace scrpack {
namespace {

// Integer division cuts towards zero, so negatives are rounded down by hand: -1 gives -1, -3 gives
// -2.
int floorHalf(int value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

}  // namespace

std::string windowTitle(const std::string& programPath) {
  // Cutting first means a separator past the 127th character is never seen.
  const std::string path = programPath.substr(0, kTitlePathChars);
  const size_t separator = path.find_last_of("/\\");
  std::string name =
      separator == std::string::npos ? path : path.substr(separator + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

WindowPlace centredPlace(int displayWidth, int displayHeight, int clientWidth,
                         int clientHeight) {
  WindowPlace place;
  place.x = floorHalf(displayWidth - clientWidth);
  place.y = floorHalf(displayHeight - clientHeight);
  return place;
}

WindowBox placeInArea(const ScreenArea& area, int frameWidth, int frameHeight,
                      int width, int height, int minWidth, int minHeight) {
  WindowBox box;
  // max comes after min so that the least size wins over a too-small area.
  box.width = std::max(std::min(width, area.width - frameWidth), minWidth);
  box.height = std::max(std::min(height, area.height - frameHeight), minHeight);
  const WindowPlace centre =
      centredPlace(area.width, area.height, box.width + frameWidth,
                   box.height + frameHeight);
  // A window larger than the area gets a negative centre, so its corner is kept at the area's
  // edge.
  box.x = area.x + std::max(centre.x, 0);
  box.y = area.y + std::max(centre.y, 0);
  return box;
}

}  // namespace scrpack
