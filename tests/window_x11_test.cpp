// The status window on a real X server (Xvfb), looked at and typed into
// from the outside: its place and properties through a client connection of
// the test's own, keys through xdotool (XTEST), pixels read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "status/status_window.h"
#include "tests/xvfb.h"
#include "window/display.h"
#include "window/key_ring.h"

// Last: Xlib's macros would clash with names above.
#include <X11/Xlib.h>
#include <X11/cursorfont.h>

namespace scrpack {
namespace test {
namespace {

// Passed to the window as it is written; the tests never look at it.
const char kProgramPath[] = "/opt/tools/scr.pack.bin";
// findWindow matches this against WM_NAME, and the first test also expects it as _NET_WM_NAME.
const char kTitle[] = "scr.pack";

// Every test builds its window here, so DISPLAY must already name the test's server. The
// no-display test shows that open() depends on it.
std::unique_ptr<StatusWindow> makeWindow() {
  std::vector<std::unique_ptr<DisplayMethod>> methods;
  methods.push_back(DisplayMethod::Create());
  return std::make_unique<StatusWindow>(std::move(methods), kProgramPath);
}

// A picture in which neighbouring pixels differ, so that a row or column
// put in the wrong place shows.
uint32_t patternPixel(int x, int y, uint32_t seed) {
  // The top byte is set opaque and the colour stays in the low 24 bits. frameAsScreen and grab
  // both mask the top byte away, so the two compare equal. Each seed gives a different picture, so
  // a frame left over from an earlier drawing fails the comparison.
  return 0xFF000000u |
         ((x * 0x0301u + y * 0x010503u + seed * 0x1F) & 0xFFFFFFu);
}

void drawPattern(StatusWindow& window, uint32_t seed, int firstRow,
                 int lastRow) {
  // markRows gets the same inclusive row range that was written. The tests redraw only some rows
  // and then expect the whole screen picture to match the frame.
  window.withFrame([&](Frame& frame) {
    for (int y = firstRow; y <= lastRow; ++y) {
      for (int x = 0; x < frame.width(); ++x)
        frame.row(y)[x] = patternPixel(x, y, seed);
    }
    frame.markRows(firstRow, lastRow);
  });
}

std::vector<uint32_t> frameAsScreen(StatusWindow& window) {
  std::vector<uint32_t> pixels;
  // The copy is taken inside withFrame and masked outside it, giving the 0x00RRGGBB form that grab
  // returns.
  window.withFrame([&pixels](Frame& frame) { pixels = frame.picture(); });
  for (uint32_t& p : pixels) p &= 0xFFFFFFu;
  return pixels;
}

class X11Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here ends the test before its body runs. DISPLAY is set so that the window
    // made later connects to this server.
    ASSERT_TRUE(server_.started()) << "Xvfb did not start";
    ::setenv("DISPLAY", server_.name().c_str(), 1);
    client_ = std::make_unique<XClient>(server_.name());
    ASSERT_NE(client_->display(), nullptr);
  }

  // Opens the window and waits until it has the keyboard.
  void openWindow() {
    window_ = makeWindow();
    ASSERT_TRUE(window_->open());
    // eventually retries the check, and the assignment inside it leaves the found window in xid_
    // for the rest of the test.
    ASSERT_TRUE(eventually(
        [this] { return (xid_ = client_->findWindow(kTitle)) != 0; }));
    // xdotool's keys go to the focused window, so keys typed before this could be lost.
    ASSERT_TRUE(eventually([this] { return client_->focus() == xid_; }));
  }

  // Types |keys| and waits until the window has entered the marker key
  // typed after them, so that everything before it has been handled.
  std::vector<uint32_t> codesAfterTyping(const std::string& keys) {
    const size_t before = window_->keyCodes().size();
    // The z typed last is the marker. --delay 5 spaces the presses 5 milliseconds apart.
    EXPECT_TRUE(xdotool(server_.name(), "key --delay 5 " + keys + " z"));
    EXPECT_TRUE(eventually([&] {
      const std::vector<uint32_t> codes = window_->keyCodes();
      // A list that already ends in 'z' from an earlier round must not pass, hence the comparison
      // with before. The expectations treat the window's list as keeping only the latest 15 codes.
      // KeysEnterTheirCodes types 9 codes plus z, then 14 plus z, and expects exactly those 14.
      // Once the list is full it stops growing, so a size of 15 counts instead.
      return !codes.empty() && codes.back() == 'z' &&
             (codes.size() > before || codes.size() == 15);
    }));
    std::vector<uint32_t> codes = window_->keyCodes();
    // Drops the marker and leaves every other code the window still holds.
    codes.pop_back();
    return codes;
  }

  bool showsFrameAt(int x, int y) {
    // The frame is 640 by 480; x and y are where its top-left pixel should sit on the root window.
    return client_->grab(x, y, 640, 480) == frameAsScreen(*window_);
  }

  // Members are destroyed in reverse order, so the window and the client connection close before
  // the server is killed.
  Xvfb server_;
  std::unique_ptr<XClient> client_;
  std::unique_ptr<StatusWindow> window_;
  XID xid_ = 0;
};

TEST(X11WindowPlace, CentredOnEveryScreenSizeWithItsProperties) {
  struct Case {
    int width, height, x, y;
  };
  // The expected place is half the spare room, rounded down: (1024-640)/2 = 192; (801-640)/2 =
  // 80.5 gives 80; (601-640)/2 = -19.5 gives -20. A screen smaller than the window therefore puts
  // its corner off-screen.
  const Case cases[] = {
      {1024, 768, 192, 144}, {801, 601, 80, 60}, {601, 401, -20, -40}};
  for (const Case& c : cases) {
    // Each case runs on its own server of that size, which ends with the iteration.
    Xvfb server(c.width, c.height);
    ASSERT_TRUE(server.started());
    ::setenv("DISPLAY", server.name().c_str(), 1);
    XClient client(server.name());
    std::unique_ptr<StatusWindow> window = makeWindow();
    ASSERT_TRUE(window->open());
    const XID xid = client.findWindow(kTitle);
    ASSERT_NE(xid, 0u) << "no window titled " << kTitle;
    int x, y, width, height;
    ASSERT_TRUE(client.geometry(xid, &x, &y, &width, &height));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(client.utf8Name(xid), kTitle);
    int minW, minH, maxW, maxH;
    bool userPosition = false;
    ASSERT_TRUE(
        client.sizeHints(xid, &minW, &minH, &maxW, &maxH, &userPosition));
    EXPECT_EQ(minW, 640);
    EXPECT_EQ(maxW, 640);
    EXPECT_EQ(minH, 480);
    EXPECT_EQ(maxH, 480);
    // The window gives its position as user-chosen.
    EXPECT_TRUE(userPosition);
    EXPECT_EQ(client.protocols(xid),
              std::vector<std::string>{"WM_DELETE_WINDOW"});
    EXPECT_TRUE(eventually([&] { return client.viewable(xid); }));
    EXPECT_EQ(client.topWindow(), xid);
    window->close();
    EXPECT_TRUE(eventually([&] { return client.findWindow(kTitle) == 0; }))
        << "the window is destroyed at close";
  }
}

// A throwaway window showing the arrow supplies the reference picture. It is destroyed so that (5,
// 5) shows the root's own pointer again.
TEST_F(X11Window, PointerIsTheArrowOverTheWholeWindow) {
  openWindow();
  const XID arrow = client_->windowWithCursor(XC_left_ptr);
  ASSERT_NE(arrow, 0u);
  const std::vector<unsigned long> expected = client_->pointerOver(arrow);
  ASSERT_FALSE(expected.empty()) << "no XFIXES on the server";
  XDestroyWindow(client_->display(), arrow);
  XSync(client_->display(), False);
  EXPECT_NE(client_->pointerAt(5, 5), expected)
      << "the root window's pointer must differ for the test to tell";
  // pointerOver warps to the middle of the status window, so this compares the pointer there with
  // the arrow.
  EXPECT_TRUE(eventually(
      [this, &expected] { return client_->pointerOver(xid_) == expected; }));
}

TEST_F(X11Window, ShowsTheFrameBlackAtFirstThenChangedRows) {
  openWindow();
  EXPECT_TRUE(eventually([this] {
    // Nothing has been drawn yet, so all 640*480 pixels at the centred place (192, 144) on the
    // default 1024 by 768 server must be black.
    return client_->grab(192, 144, 640, 480) ==
           std::vector<uint32_t>(640 * 480, 0);
  }));
  drawPattern(*window_, 1, 0, 479);
  EXPECT_TRUE(eventually([this] { return showsFrameAt(192, 144); }));
  // Only rows 100 to 107 and the last row change. The whole-frame comparison checks that both
  // updates reached the screen and that the other rows still show the first drawing.
  drawPattern(*window_, 2, 100, 107);
  drawPattern(*window_, 3, 479, 479);
  EXPECT_TRUE(eventually([this] { return showsFrameAt(192, 144); }));
}

TEST_F(X11Window, HiddenAndShownAgainShowsWhatWasDrawnMeanwhile) {
  openWindow();
  drawPattern(*window_, 4, 0, 479);
  ASSERT_TRUE(eventually([this] { return showsFrameAt(192, 144); }));
  // The test's own connection unmaps the window, as a window manager might, and the window loses
  // the focus.
  XUnmapWindow(client_->display(), xid_);
  XSync(client_->display(), False);
  EXPECT_TRUE(eventually([this] { return client_->focus() != xid_; }));
  // Rows drawn while the window is unmapped must be on screen once it is mapped again.
  drawPattern(*window_, 5, 200, 300);
  XMapWindow(client_->display(), xid_);
  XSync(client_->display(), False);
  EXPECT_TRUE(eventually([this] { return showsFrameAt(192, 144); }));
}

TEST_F(X11Window, KeysEnterTheirCodes) {
  ASSERT_TRUE(client_->bindKeysym(0x00E9));  // XK_eacute
  openWindow();
  // No key has been entered yet.
  EXPECT_FALSE(window_->keyTest());
  std::vector<uint32_t> expected = {'a',  'A', 0x0D, 0x1B, 0x08,
                                    0x09, ' ', 0x03, 0x82};
  std::vector<uint32_t> codes = codesAfterTyping(
      "a shift+a Return Escape BackSpace Tab space ctrl+c eacute");
  EXPECT_EQ(codes, expected);
  expected = {0x3BFF, 0x43FF, 0x85FF, 0x86FF, 0x48FF, 0x50FF, 0x4BFF,
              0x4DFF, 0x47FF, 0x4FFF, 0x49FF, 0x51FF, 0x52FF, 0x53FF};
  codes = codesAfterTyping(
      "F1 F9 F11 F12 Up Down Left Right Home End Prior Next Insert Delete");
  // Checked first, so that a missing or extra code is reported as a count.
  ASSERT_EQ(codes.size(), 14u);
  EXPECT_EQ(codes, expected);
  // keyTest reports once that keys were entered: true after the typing, then false when asked
  // again.
  EXPECT_TRUE(window_->keyTest());
  EXPECT_FALSE(window_->keyTest());
}

TEST_F(X11Window, AltRulesAndModifiersEnterNothing) {
  openWindow();
  const std::vector<uint32_t> codes = codesAfterTyping(
      "alt+F4 F10 alt+F10 Shift_L Control_L Alt_L Caps_Lock Caps_Lock "
      "alt+a alt+F5");
  // None of these combinations, nor F10 alone, nor the bare modifiers enters a code; the marker z
  // typed after them still does.
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(client_->viewable(xid_)) << "Alt+F4 leaves the window open";
  EXPECT_EQ(client_->findWindow(kTitle), xid_) << "no full-screen switch";
}

TEST_F(X11Window, CloseButtonEntersTheCloseRequestAndTheWindowStays) {
  openWindow();
  // This is the same client message a window manager sends for its close button. It must arrive as
  // the single code kCloseRequest.
  client_->sendDeleteWindow(xid_);
  EXPECT_TRUE(eventually([this] { return window_->keyTest(); }));
  EXPECT_EQ(window_->keyCodes(), std::vector<uint32_t>{kCloseRequest});
  codesAfterTyping("");  // a full round through the window's messages
  EXPECT_TRUE(client_->viewable(xid_));
  EXPECT_EQ(client_->findWindow(kTitle), xid_);
}

TEST_F(X11Window, AltEnterSwitchesToFullScreenAndBackToTheSamePlace) {
  openWindow();
  drawPattern(*window_, 6, 0, 479);
  XMoveWindow(client_->display(), xid_, 50, 60);  // as the user would
  XSync(client_->display(), False);
  ASSERT_TRUE(eventually([this] { return showsFrameAt(50, 60); }));

  ASSERT_TRUE(xdotool(server_.name(), "key alt+Return"));
  XID full = 0;
  ASSERT_TRUE(eventually([&] {
    // Switching makes a new top-level window with the same title, told apart from the old one by
    // its XID.
    return (full = client_->findWindow(kTitle)) != 0 && full != xid_;
  }));
  int x, y, width, height;
  ASSERT_TRUE(client_->geometry(full, &x, &y, &width, &height));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  EXPECT_TRUE(client_->overrideRedirect(full)) << "no frame";
  // The 640 by 480 frame sits at ((1024-640)/2, (768-480)/2) = (192, 144) inside the full-screen
  // window.
  EXPECT_TRUE(eventually([this] { return showsFrameAt(192, 144); }))
      << "centred";
  // The 192 columns left of the frame and the 144 rows below it (from y = 624) must be black.
  EXPECT_EQ(client_->grab(0, 0, 192, 768), std::vector<uint32_t>(192 * 768, 0));
  EXPECT_EQ(client_->grab(0, 624, 1024, 144),
            std::vector<uint32_t>(1024 * 144, 0));

  ASSERT_TRUE(xdotool(server_.name(), "key alt+Return"));
  XID back = 0;
  ASSERT_TRUE(eventually([&] {
    // Switching back makes yet another window. It appears at the place the user moved the first
    // one to, not at the centre.
    return (back = client_->findWindow(kTitle)) != 0 && back != full;
  }));
  ASSERT_TRUE(client_->geometry(back, &x, &y, &width, &height));
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  EXPECT_TRUE(eventually([this] { return showsFrameAt(50, 60); }));
  EXPECT_TRUE(window_->keyCodes().empty()) << "Alt+Enter enters nothing";
}

TEST_F(X11Window, ScreenSaverIsOffWhileOpenAndRestoredAtClose) {
  Display* display = client_->display();
  // Screen-saver settings belong to the server, so the test's connection sees what the window
  // sets.
  XSetScreenSaver(display, 321, 45, DefaultBlanking, DefaultExposures);
  XSync(display, False);
  auto timeout = [display] {
    int value, interval, blanking, exposures;
    XGetScreenSaver(display, &value, &interval, &blanking, &exposures);
    return value;
  };
  openWindow();
  EXPECT_EQ(timeout(), 0);
  window_->close();
  EXPECT_EQ(timeout(), 321);
}

// A window whose server went away counts as closed: a pause waiting for a
// key ends.
TEST_F(X11Window, ServerGoneLeavesTheProcessAliveAndCountsAsClosed) {
  openWindow();
  ASSERT_TRUE(xdotool(server_.name(), "key q"));
  ASSERT_TRUE(eventually([this] { return window_->keyTest(); }));
  // The test's connection is closed first, so only the window's connection meets the lost server.
  client_.reset();
  server_.kill();
  // Xlib's own handling would end this process here.
  EXPECT_TRUE(eventually([this] { return window_->keyTest(); }));
  EXPECT_FALSE(window_->keyTest());
  // Drawing and closing after the loss must both return normally.
  drawPattern(*window_, 7, 0, 479);
  window_->close();
  EXPECT_FALSE(window_->isOpen());
  // Codes entered before the loss stay, followed by the close request that the loss added.
  EXPECT_EQ(window_->keyCodes(), (std::vector<uint32_t>{'q', kCloseRequest}));
}

TEST(X11NoDisplay, OpenGivesOneWithoutADisplayOrWithADeadOne) {
  ::unsetenv("DISPLAY");
  // With DISPLAY unset there is no server to open. kNoServerDisplay names a display with no server
  // behind it.
  EXPECT_FALSE(makeWindow()->open());
  ::setenv("DISPLAY", kNoServerDisplay, 1);
  std::unique_ptr<StatusWindow> window = makeWindow();
  EXPECT_FALSE(window->open());
  EXPECT_FALSE(window->isOpen());
  // close() on a window that never opened must return normally.
  window->close();
}

}  // namespace
}  // namespace test
}  // namespace scrpack
