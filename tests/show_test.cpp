// scrunpack show on a private X server: the sheet in a window that fits the
// screen and follows its size, picked with keys, a click and the wheel
// through xdotool, a picture shown fitted, and the window read back as
// pixels at each step.
//
// The same tests run the Windows build under wine when SCRPACK_SHOW_EXE
// names its scrunpack.exe (with SCRPACK_SHOW_WINE the wine program, and
// WINEPREFIX a prefix of its own).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pictures/contact_sheet.h"
#include "pictures/sheet_viewer.h"
#include "tests/process.h"
#include "tests/temp_dir.h"
#include "tests/xvfb.h"

namespace scrpack {
namespace test {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool underWine() { return !environment("SCRPACK_SHOW_EXE").empty(); }

ToolRun shell(const TempDir& dir, const std::string& command) {
  ToolOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", command};
  return runTool(dir.path(), options);
}

// The colour of the picture of entry |i| in the pack of many.
uint32_t colourOf(size_t i) {
  const uint32_t n = static_cast<uint32_t>(i);
  return ((40 + n * 53 % 200) << 16) | ((40 + n * 97 % 200) << 8) |
         (40 + n * 151 % 200);
}

// Equal but for what JPEG's rounding does to a flat colour.
bool near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) -
                  static_cast<int>((b >> shift) & 0xFF);
    if (d > 6 || d < -6) return false;
  }
  return true;
}

std::string hex(uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", colour);
  return text;
}

class Show : public ::testing::Test {
 protected:
  // Each test's X server ends with it: so must the wine server whose
  // desktop stands on it, and a test starts with none.
  void SetUp() override { endWine(); }
  void TearDown() override { endWine(); }
  void endWine() {
    if (underWine()) shell(dir_, "wineserver -k; wineserver -w");
  }

  // A pack of |count| flat pictures of 160 x 120, entry i of colourOf(i),
  // and one of 1600 x 1200 in the given colour at the end when |big|.
  void packMany(size_t count, uint32_t big = 0) {
    std::string command = "mkdir data && cd data && : > flist";
    for (size_t i = 0; i < count; ++i) {
      const std::string name = "p" + std::to_string(i) + ".jpg";
      command += " && convert -size 160x120 xc:'#" + hex(colourOf(i)) + "' " +
                 name + " && echo " + name + " >> flist";
    }
    if (big) {
      command += " && convert -size 1600x1200 xc:'#" + hex(big) +
                 "' big.jpg && echo big.jpg >> flist";
    }
    ASSERT_EQ(shell(dir_, command).exitCode, 0);
    ASSERT_EQ(runTool(dir_.path()).exitCode, 0);
  }

  ToolRun unpack(const std::vector<std::string>& arguments,
                 const std::string& display) {
    ToolOptions options;
    if (underWine()) {
      options.program = environment("SCRPACK_SHOW_WINE");
      options.arguments = {environment("SCRPACK_SHOW_EXE")};
    } else {
      options.program = SCRUNPACK_BINARY;
    }
    options.arguments.insert(options.arguments.end(), arguments.begin(),
                             arguments.end());
    if (!display.empty()) options.environment = {"DISPLAY=" + display};
    return runTool(dir_.path(), options);
  }

  // `scrunpack show` on a server of its own, with the window it opened.
  class Session {
   public:
    Session(Show* test, int width, int height,
            const std::string& before = std::string())
        : server_(width, height), client_(server_.name()) {
      if (!server_.started()) return;
      if (!before.empty()) {
        shell(test->dir_, "DISPLAY=" + server_.name() + " " + before);
      }
      viewer_ = std::thread(
          [this, test] { run_ = test->unpack({"show"}, server_.name()); });
      eventually(
          [&] {
            window_ = client_.findWindow("scrunpack velkoscr");
            return window_ != 0 && client_.viewable(window_);
          },
          60);
    }
    // Joins the viewer however the test ends: a test that stopped early
    // ends the X server first, which ends the viewer.
    ~Session() {
      if (!viewer_.joinable()) return;
      server_.kill();
      viewer_.join();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool opened() const { return window_ != 0; }
    XClient& client() { return client_; }
    XID window() const { return window_; }
    const std::string& display() const { return server_.name(); }

    // The window's place and size, once they have held for a moment: wine
    // names its window before it gives it its size.
    void geometry(int* x, int* y, int* width, int* height) {
      int last[4] = {-1, -1, -1, -1};
      int same = 0;
      eventually([&] {
        int now[4];
        client_.geometry(window_, &now[0], &now[1], &now[2], &now[3]);
        same = std::equal(now, now + 4, last) ? same + 1 : 0;
        std::copy(now, now + 4, last);
        return same >= 100;
      });
      *x = last[0];
      *y = last[1];
      *width = last[2];
      *height = last[3];
    }
    // Keys typed as a user types them, into the window with the focus.
    bool press(const std::string& keys) {
      return xdotool(
          server_.name(),
          "windowfocus --sync " + std::to_string(window_) + " key " + keys);
    }
    // Moved to the screen's top left corner, where any size shows whole,
    // and sized.
    bool resize(int width, int height) {
      const std::string id = std::to_string(window_);
      return xdotool(server_.name(), "windowmove --sync " + id + " 0 0") &&
             xdotool(server_.name(), "windowsize --sync " + id + " " +
                                         std::to_string(width) + " " +
                                         std::to_string(height));
    }
    // The pointer to (x, y) of the window, then the buttons.
    bool click(int x, int y, const std::string& buttons) {
      int wx = 0, wy = 0, w = 0, h = 0;
      client_.geometry(window_, &wx, &wy, &w, &h);
      return xdotool(server_.name(), "mousemove " + std::to_string(wx + x) +
                                         " " + std::to_string(wy + y) +
                                         " click " + buttons);
    }
    // Whether the pixel at (x, y) of the window comes to be near |colour|.
    bool shows(int x, int y, uint32_t colour, bool exactly = false) {
      return eventually([&] {
        int wx = 0, wy = 0, w = 0, h = 0;
        client_.geometry(window_, &wx, &wy, &w, &h);
        const std::vector<uint32_t> p = client_.grab(wx + x, wy + y, 1, 1);
        return p.size() == 1 && (exactly ? p[0] == colour : near(p[0], colour));
      });
    }
    // Whether the window shows |viewer|'s sheet: the picked cell edged,
    // its picture in its box, and the scroll bar where it should be.
    bool showsSheet(const SheetViewer& viewer) {
      const SheetView& view = viewer.view();
      const size_t picked = viewer.picked();
      const Rect c = view.cell(picked);
      const Rect box = view.thumbBox(picked);
      bool bar = true;
      if (view.scrolls()) {
        const Rect thumb = view.scrollThumb();
        bar =
            shows(thumb.x + 2, thumb.y + thumb.height / 2, kScrollThumb, true);
      }
      return shows(c.x + 1, c.y + c.height / 2, kPickedEdge, true) &&
             shows(box.x + box.width / 2, box.y + box.height / 2,
                   colourOf(picked)) &&
             bar;
    }
    // Waits for the viewer's end; its run.
    const ToolRun& ended() {
      viewer_.join();
      return run_;
    }

   private:
    Xvfb server_;
    XClient client_;
    std::thread viewer_;
    ToolRun run_;
    XID window_ = 0;
  };

  TempDir dir_;
};

TEST_F(Show, WithoutADisplayItSaysSoAndExitsTwo) {
  if (underWine()) GTEST_SKIP() << "Windows always has a desktop";
  ASSERT_EQ(shell(dir_, "mkdir data && echo a.jpg > data/flist").exitCode, 0);
  ASSERT_EQ(runTool(dir_.path()).exitCode, 1);
  const ToolRun run = unpack({"show"}, kNoServerDisplay);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.errors.find("no display to show the sheet on"),
            std::string::npos)
      << run.errors;
}

TEST_F(Show, KeysAndAClickPickEnterShowsEscapeGoesBackAndEnds) {
  // A red and a blue picture, and a text file that is no picture.
  ASSERT_EQ(shell(dir_,
                  "mkdir data && convert -size 400x300 xc:red data/red.jpg "
                  "&& convert -size 300x400 xc:blue data/blue.jpg && "
                  "echo text > data/note.jpg && printf "
                  "'red.jpg\\nblue.jpg\\nnote.jpg\\n' > data/flist")
                .exitCode,
            0);
  ASSERT_EQ(runTool(dir_.path()).exitCode, 0);
  Session session(this, 1400, 900);
  ASSERT_TRUE(session.opened());
  int x = 0, y = 0, width = 0, height = 0;
  session.geometry(&x, &y, &width, &height);
  // Room for the whole sheet: the window is its size.
  const SheetLayout layout(3);
  EXPECT_EQ(width, layout.width());
  EXPECT_EQ(height, layout.height());
  const auto edgeOf = [&](size_t index) {
    const Rect c = layout.cell(index);
    return std::make_pair(c.x + 1, c.y + c.height / 2);
  };
  const Rect redBox = layout.thumbBox(0);
  EXPECT_TRUE(session.shows(edgeOf(0).first, edgeOf(0).second, kPickedEdge))
      << "the first entry is picked";
  EXPECT_TRUE(session.shows(redBox.x + redBox.width / 2,
                            redBox.y + redBox.height / 2, 0xFF0000));
  const Rect noteBox = layout.thumbBox(2);
  EXPECT_TRUE(session.shows(noteBox.x, noteBox.y, kProblemEdge, true));

  ASSERT_TRUE(session.press("Right"));
  EXPECT_TRUE(session.shows(edgeOf(1).first, edgeOf(1).second, kPickedEdge));
  EXPECT_TRUE(
      session.shows(edgeOf(0).first, edgeOf(0).second, kSheetBackground));

  // Enter: the blue picture alone, fitted and centred on black.
  ASSERT_TRUE(session.press("Return"));
  EXPECT_TRUE(session.shows(width / 2, height / 2, 0x0000FF));
  EXPECT_TRUE(session.shows(5, height / 2, 0x000000, true));
  ASSERT_TRUE(session.press("Escape"));
  EXPECT_TRUE(session.shows(edgeOf(1).first, edgeOf(1).second, kPickedEdge));

  // A click on the third cell picks it.
  const Rect third = layout.cell(2);
  ASSERT_TRUE(session.click(third.x + 20, third.y + 20, "1"));
  EXPECT_TRUE(session.shows(edgeOf(2).first, edgeOf(2).second, kPickedEdge));

  // Escape on the sheet ends the viewer; the window may be gone before
  // xdotool lets go of the key, which it reports as a failure.
  session.press("Escape");
  EXPECT_EQ(session.ended().exitCode, 0) << session.ended().errors;
}

TEST_F(Show, TheCloseButtonEndsIt) {
  packMany(2);
  Session session(this, 1024, 768);
  ASSERT_TRUE(session.opened());
  EXPECT_TRUE(session.shows(20, 20, kSheetBackground, true));
  session.client().sendDeleteWindow(session.window());
  EXPECT_EQ(session.ended().exitCode, 0) << session.ended().errors;
}

TEST_F(Show, OpensWithinTheScreenAndItsWorkArea) {
  packMany(31);
  struct Case {
    int screenWidth, screenHeight;
    const char* workArea;  // _NET_WORKAREA as a window manager sets it
    int left, top, right, bottom;
  };
  const Case cases[] = {
      {800, 600, nullptr, 0, 0, 800, 600},
      {1280, 1024, nullptr, 0, 0, 1280, 1024},
      {1280, 1024, "0,40,1280,984", 0, 40, 1280, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenWidth) + "x" +
                 std::to_string(c.screenHeight) +
                 (c.workArea ? " with a panel" : ""));
    // Wine without a window manager takes the whole screen for its work
    // area, whatever the root window says.
    if (c.workArea && underWine()) continue;
    const std::string before =
        c.workArea ? std::string(
                         "xprop -root -f _NET_WORKAREA 32c -set "
                         "_NET_WORKAREA ") +
                         c.workArea
                   : std::string();
    Session session(this, c.screenWidth, c.screenHeight, before);
    ASSERT_TRUE(session.opened());
    int x = 0, y = 0, width = 0, height = 0;
    session.geometry(&x, &y, &width, &height);
    EXPECT_GE(x, c.left);
    EXPECT_GE(y, c.top);
    EXPECT_LE(x + width, c.right);
    EXPECT_LE(y + height, c.bottom);
    if (!underWine() && !c.workArea) {
      // No frame to leave room for: as wide as the sheet where it fits,
      // as high as the screen where the sheet is higher.
      EXPECT_EQ(width, std::min(1248, c.screenWidth));
      EXPECT_EQ(height, c.screenHeight);
    }
    // The last entry is reached, wholly in sight with its label.
    SheetViewer viewer(31, width, height);
    ASSERT_TRUE(session.press("End"));
    viewer.key(kViewerEnd);
    EXPECT_TRUE(session.showsSheet(viewer)) << width << "x" << height;
    session.press("Escape");
    EXPECT_EQ(session.ended().exitCode, 0);
  }
}

TEST_F(Show, ResizesLayTheSheetOutAgainWithEveryCellReachable) {
  packMany(31);
  Session session(this, 1280, 1024);
  ASSERT_TRUE(session.opened());
  const int sizes[][2] = {{900, 600}, {500, 400}, {1200, 1000}, {300, 700}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    ASSERT_TRUE(session.resize(size[0], size[1]));
    int x = 0, y = 0, width = 0, height = 0;
    session.geometry(&x, &y, &width, &height);
    ASSERT_EQ(width, size[0]);
    ASSERT_EQ(height, size[1]);
    SheetViewer viewer(31, width, height);
    ASSERT_TRUE(session.press("Home"));
    viewer.key(kViewerHome);
    ASSERT_TRUE(session.showsSheet(viewer));
    // Every entry in turn, each wholly in sight as it is picked.
    for (size_t i = 1; i < 31; ++i) {
      ASSERT_TRUE(session.press("Right"));
      viewer.key(kViewerRight);
      ASSERT_EQ(viewer.picked(), i);
      const Rect c = viewer.view().cell(i);
      ASSERT_TRUE(c.y >= 0 && c.y + c.height <= height);
      ASSERT_TRUE(session.showsSheet(viewer)) << "entry " << i;
    }
  }
  session.press("Escape");
  EXPECT_EQ(session.ended().exitCode, 0);
}

TEST_F(Show, PagesHomeEndTheWheelAndAClickOnAScrolledSheet) {
  packMany(31);
  Session session(this, 800, 600);
  ASSERT_TRUE(session.opened());
  int x = 0, y = 0, width = 0, height = 0;
  session.geometry(&x, &y, &width, &height);
  SheetViewer viewer(31, width, height);
  ASSERT_TRUE(viewer.view().scrolls()) << width << "x" << height;
  ASSERT_TRUE(session.showsSheet(viewer));
  const std::pair<const char*, uint32_t> steps[] = {
      {"Next", kViewerPageDown}, {"Next", kViewerPageDown},
      {"Prior", kViewerPageUp},  {"End", kViewerEnd},
      {"Up", kViewerUp},         {"Home", kViewerHome}};
  for (const auto& step : steps) {
    ASSERT_TRUE(session.press(step.first));
    viewer.key(step.second);
    EXPECT_TRUE(session.showsSheet(viewer)) << step.first;
  }
  // The wheel, over the window: two notches down, one up.
  ASSERT_TRUE(session.click(width / 2, height / 2, "--repeat 2 5"));
  viewer.wheel(-1);
  viewer.wheel(-1);
  ASSERT_GT(viewer.view().top(), 0);
  EXPECT_TRUE(session.showsSheet(viewer)) << "wheel down";
  ASSERT_TRUE(session.click(width / 2, height / 2, "4"));
  viewer.wheel(1);
  EXPECT_TRUE(session.showsSheet(viewer)) << "wheel up";
  // A click picks the entry drawn under it on the scrolled sheet.
  const size_t target =
      static_cast<size_t>(viewer.view().lastRowInSight()) * 5 + 3;
  const Rect cell = viewer.view().cell(target);
  ASSERT_TRUE(session.click(cell.x + 30, cell.y + 30, "1"));
  viewer.click(cell.x + 30, cell.y + 30);
  ASSERT_EQ(viewer.picked(), target);
  EXPECT_TRUE(session.showsSheet(viewer)) << "clicked";
  session.press("Escape");
  EXPECT_EQ(session.ended().exitCode, 0);
}

TEST_F(Show, APictureIsFittedToTheWindowAsItIsNowAndAfterEachResize) {
  constexpr uint32_t kBig = 0x30C060;
  packMany(2, kBig);
  Session session(this, 1280, 1024);
  ASSERT_TRUE(session.opened());
  ASSERT_TRUE(session.press("End Return"));
  struct Case {
    int width, height;
    // A point at an edge of the fitted picture, and one on the black
    // beside it (none where the picture fills the window).
    int inX, inY, outX, outY;
  };
  const Case cases[] = {
      {500, 300, 250, 2, 2, 150},  // 400 x 300: bars left and right
      {600, 700, 2, 350, 300, 2},  // 600 x 450: bars above and below
      {1000, 750, 2, 2, -1, -1},   // 1000 x 750: the whole window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ASSERT_TRUE(session.resize(c.width, c.height));
    EXPECT_TRUE(session.shows(c.inX, c.inY, kBig));
    EXPECT_TRUE(session.shows(c.width - 1 - c.inX, c.height - 1 - c.inY, kBig));
    if (c.outX >= 0) {
      EXPECT_TRUE(session.shows(c.outX, c.outY, 0x000000, true));
    }
  }
  // Back on the sheet, laid out for the last size with the pick in sight.
  ASSERT_TRUE(session.press("Escape"));
  SheetViewer viewer(3, 1000, 750);
  viewer.key(kViewerEnd);
  const Rect c = viewer.view().cell(2);
  EXPECT_TRUE(session.shows(c.x + 1, c.y + c.height / 2, kPickedEdge, true));
  session.press("Escape");
  EXPECT_EQ(session.ended().exitCode, 0);
}

}  // namespace
}  // namespace test
}  // namespace scrpack
