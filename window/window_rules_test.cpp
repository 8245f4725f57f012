#include "window/window_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace scrpack {
namespace {

TEST(WindowTitle, FileNameWithoutItsLastExtension) {
  struct Case {
    const char* path;
    const char* title;
  };
  const Case cases[] = {
      {"/usr/local/bin/scrpack", "scrpack"},
      {"/opt/tools/scr.pack.v2.exe", "scr.pack.v2"},  // only the last dot
      {"C:\\Games\\Velko\\SCRPACK.EXE", "SCRPACK"},
      {"C:\\Games\\v1.2\\scrpack", "scrpack"},  // a dot in a directory only
      {"/home/a.b/", ""},
      {"scrpack.exe", "scrpack"},  // no separator at all
      {"/tmp/.hidden", ""},        // cut before the last dot, even the first
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windowTitle(c.path), c.title) << c.path;
  }
}

TEST(WindowTitle, PathIsReadWithRoomFor127Characters) {
  // The name starts at character 120; only 7 of its characters are read.
  const std::string directory = "/" + std::string(118, 'd') + "/";
  ASSERT_EQ(directory.size(), 120u);
  EXPECT_EQ(windowTitle(directory + "scrpack.exe"), "scrpack");
  EXPECT_EQ(windowTitle(directory + "abcdefghij.exe"), "abcdefg");
  EXPECT_EQ(windowTitle(directory + "abc.defghij"), "abc");
  // A cut inside the directory leaves a piece of the directory's name.
  const std::string deep = "/" + std::string(200, 'x') + "/scrpack";
  EXPECT_EQ(windowTitle(deep), std::string(126, 'x'));
}

TEST(CentredPlace, HalvedDifferenceRoundedDown) {
  struct Case {
    int displayWidth, displayHeight, x, y;
  };
  const Case cases[] = {
      {1024, 768, 192, 144},  {1920, 1080, 640, 300}, {641, 481, 0, 0},
      {640, 480, 0, 0},       {639, 479, -1, -1},  // down, not towards zero
      {320, 200, -160, -140}, {321, 201, -160, -140},
  };
  for (const Case& c : cases) {
    const WindowPlace place =
        centredPlace(c.displayWidth, c.displayHeight, 640, 480);
    EXPECT_EQ(place.x, c.x) << c.displayWidth;
    EXPECT_EQ(place.y, c.y) << c.displayHeight;
  }
}

TEST(PlaceInArea, CutToTheWorkAreaAndCentredInIt) {
  struct Case {
    ScreenArea area;
    int width, height;
    WindowBox box;
  };
  // A frame of 10 x 30, a smallest client area of 160 x 136.
  const Case cases[] = {
      {{0, 0, 1280, 1024}, 1248, 1104, {11, 0, 1248, 994}},  // too high
      {{0, 0, 800, 600}, 1248, 1104, {0, 0, 790, 570}},      // both ways
      {{0, 0, 1280, 1024}, 640, 480, {315, 257, 640, 480}},  // fits as it is
      {{100, 40, 800, 560}, 640, 480, {175, 65, 640, 480}},  // a panel's room
      {{0, 0, 120, 100}, 640, 480, {0, 0, 160, 136}},  // never below the least
      {{1280, 0, 1024, 768}, 2000, 300, {1280, 219, 1014, 300}},  // a 2nd one
  };
  for (const Case& c : cases) {
    const WindowBox box =
        placeInArea(c.area, 10, 30, c.width, c.height, 160, 136);
    EXPECT_EQ(box.x, c.box.x) << c.area.width << " " << c.width;
    EXPECT_EQ(box.y, c.box.y) << c.area.width << " " << c.width;
    EXPECT_EQ(box.width, c.box.width) << c.area.width << " " << c.width;
    EXPECT_EQ(box.height, c.box.height) << c.area.width << " " << c.width;
  }
}

}  // namespace
}  // namespace scrpack
