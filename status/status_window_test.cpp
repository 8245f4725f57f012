/*
 * Tests for StatusWindow, run against two fake display methods, "A" and "B", which share one
 * Script. The Script logs each call as text such as "A open windowed", refuses the calls listed in
 * it, counts presents and the rows each one found marked, and hands events to the window thread.
 * The fixture builds the window lazily, so a test can set up the Script before the window exists.
 * The helpers deliver() and nextPresentMarks() keep the test in step with the window thread by
 * waiting through eventually rather than sleeping. The tests cover the order in which methods are
 * tried, the cleanup after a failed attempt, the key buffer, row marks, focus, full-screen
 * switching and the window lock held during a status line.
 */
#include "status/status_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/eventually.h"
#include "tests/fake_display.h"

namespace scrpack {
namespace {

using test::FakeDisplay;
using test::Script;

using test::eventually;

// Whether the window stands full screen, as its display method was last
// asked to open it.
bool fullScreen(Script& script) {
  // Works on a copy of the log and walks it backwards, so the newest open call decides. The spaces
  // in " open " match "A open full" but not "A connect" or "A close".
  const std::vector<std::string> calls = script.log();
  for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
    if (call->find(" open ") != std::string::npos) {
      // For example, a log ending in "A open full", "A close" gives true: the close entry is
      // skipped and the full open is found.
      return call->find(" open full") != std::string::npos;
    }
  }
  // When no open call was logged at all, the window counts as windowed.
  return false;
}

class StatusWindowTest : public ::testing::Test {
 protected:
  // A window over display methods "A" and "B", in that order.
  StatusWindow& window() {
    // The window is built on first use, so that settings made on script_ beforehand, such as
    // refused calls or an open delay, are in place when open() runs.
    if (!window_) {
      std::vector<std::unique_ptr<DisplayMethod>> methods;
      auto a = std::make_unique<FakeDisplay>("A", script_);
      // The window owns A after the move; a_ stays valid only while window_ lives, and tests read
      // the title and size that A was given.
      a_ = a.get();
      methods.push_back(std::move(a));
      methods.push_back(std::make_unique<FakeDisplay>("B", script_));
      // The first test expects the window title "scr.pack" from this program path.
      window_ = std::make_unique<StatusWindow>(std::move(methods),
                                               "/opt/tools/scr.pack.exe");
    }
    return *window_;
  }
  bool openWindow() { return window().open(); }

  // Lets the window thread handle |event| and waits until it has.
  void deliver(std::function<void(DisplayEvents&)> event) {
    script_.send(std::move(event));
    // ASSERT inside a void helper only leaves the helper; the calling test carries on.
    ASSERT_TRUE(eventually([this] { return script_.eventsTaken(); }));
  }

  // Waits for the next present and returns how many rows it found marked.
  int nextPresentMarks() {
    // The count is taken before waiting, so only a present completed after this call ends the
    // wait.
    const size_t seen = script_.presents();
    // EXPECT rather than ASSERT, because this helper returns a value.
    EXPECT_TRUE(eventually([&] { return script_.presents() > seen; }));
    return script_.lastMarked();
  }

  Script script_;
  FakeDisplay* a_ = nullptr;
  std::unique_ptr<StatusWindow> window_;
};

TEST_F(StatusWindowTest, OpensWithThePreferredMethodAndClosesInOrder) {
  ASSERT_TRUE(openWindow());
  EXPECT_TRUE(window().isOpen());
  EXPECT_EQ(a_->title_, "scr.pack");
  EXPECT_EQ(a_->size_, "640x480");
  EXPECT_EQ(window().title(), "scr.pack");
  EXPECT_FALSE(fullScreen(script_));
  std::vector<uint32_t> picture;
  window().withFrame([&picture](Frame& frame) { picture = frame.picture(); });
  // Every pixel of a newly opened picture is opaque black.
  EXPECT_TRUE(std::all_of(picture.begin(), picture.end(),
                          [](uint32_t p) { return p == kOpaqueBlack; }));
  EXPECT_EQ(nextPresentMarks(), 0) << "no row is marked at open";
  EXPECT_FALSE(script_.screenSaverOn);

  window().close();
  EXPECT_FALSE(window().isOpen());
  EXPECT_TRUE(script_.screenSaverOn);
  // Closing reverses the opening steps: close, saver on, disconnect.
  const std::vector<std::string> expected = {"A connect",       "A saver off",
                                             "A open windowed", "A close",
                                             "A saver on",      "A disconnect"};
  EXPECT_EQ(script_.log(), expected);
}

TEST_F(StatusWindowTest, EveryMethodWindowedThenEveryOneFullScreen) {
  struct Case {
    std::set<std::string> refused;
    bool opened;
    std::vector<std::string> opens;
  };
  const Case cases[] = {
      {{}, true, {"A open windowed"}},
      {{"A open windowed"}, true, {"A open windowed", "B open windowed"}},
      {{"A connect"}, true, {"B open windowed"}},
      {{"A open windowed", "B open windowed"},
       true,
       {"A open windowed", "B open windowed", "A open full"}},
      {{"A open windowed", "B open windowed", "A open full"},
       true,
       {"A open windowed", "B open windowed", "A open full", "B open full"}},
      {{"A open windowed", "B open windowed", "A open full", "B open full"},
       false,
       {"A open windowed", "B open windowed", "A open full", "B open full"}},
      {{"A connect", "B connect"}, false, {}},
      {{"A reachable"}, true, {"B open windowed"}},
      {{"A reachable", "B reachable"}, false, {}},
  };
  for (const Case& c : cases) {
    Script script;
    script.refused = c.refused;
    std::vector<std::unique_ptr<DisplayMethod>> methods;
    methods.push_back(std::make_unique<FakeDisplay>("A", script));
    methods.push_back(std::make_unique<FakeDisplay>("B", script));
    StatusWindow window(std::move(methods), "scrpack");
    // open() and isOpen() agree, whether every attempt failed or one succeeded.
    EXPECT_EQ(window.open(), c.opened);
    EXPECT_EQ(window.isOpen(), c.opened);
    const std::vector<std::string> calls = script.log();
    std::vector<std::string> opens;
    for (const std::string& call : calls) {
      if (call.find(" open ") != std::string::npos) opens.push_back(call);
    }
    EXPECT_EQ(opens, c.opens) << "opened " << c.opened;
    // A failed attempt releases what it made and restores the screen saver
    // before the next one begins.
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
      // The first character of each log entry names its method.
      const std::string method = calls[i].substr(0, 1);
      if (script.refused.count(calls[i]) &&
          calls[i].find(" open ") != std::string::npos) {
        const std::vector<std::string> after(
            calls.begin() + i + 1,
            calls.begin() + std::min(calls.size(), i + 4));
        const std::vector<std::string> cleanup = {
            method + " close", method + " saver on", method + " disconnect"};
        EXPECT_EQ(after, cleanup) << calls[i];
      }
    }
    // A method that cannot be reached is not tried: no thread, no call.
    for (const std::string method : {"A", "B"}) {
      if (!script.refused.count(method + " reachable")) continue;
      for (const std::string& call : calls) {
        EXPECT_NE(call.substr(0, 1), method) << call;
      }
    }
    if (!c.opened) {
      EXPECT_TRUE(script.screenSaverOn);
    } else {
      // The window is left full screen exactly when the last successful open was a full one.
      EXPECT_EQ(fullScreen(script),
                c.opens.back().find("full") != std::string::npos);
    }
  }
}

TEST_F(StatusWindowTest, OpenWaitsUntilTheWindowIsReady) {
  // Even with a slow open, open() returns only once "A open windowed" has been logged, so it is
  // the last entry.
  script_.openDelayMs = 300;
  ASSERT_TRUE(openWindow());
  const std::vector<std::string> calls = script_.log();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "A open windowed");
}

TEST_F(StatusWindowTest, KeyBufferKeepsTheNewestFifteenCodes) {
  ASSERT_TRUE(openWindow());
  EXPECT_FALSE(window().keyTest());
  deliver([](DisplayEvents& events) {
    // The buffer keeps the newest fifteen: of the codes 1 to 20, the first five are dropped,
    // leaving 6 to 20.
    for (uint32_t code = 1; code <= 20; ++code) events.keyEntered(code);
  });
  std::vector<uint32_t> expected;
  for (uint32_t code = 6; code <= 20; ++code) expected.push_back(code);
  EXPECT_EQ(window().keyCodes(), expected);
  EXPECT_TRUE(window().keyTest());
  EXPECT_FALSE(window().keyTest()) << "the test clears the mark";
  EXPECT_EQ(window().keyCodes(), expected) << "codes are never taken out";
}

TEST_F(StatusWindowTest, KeyMarkOutlivesCloseAndReopen) {
  ASSERT_TRUE(openWindow());
  deliver([](DisplayEvents& events) { events.keyEntered('x'); });
  window().close();
  ASSERT_TRUE(openWindow());
  EXPECT_TRUE(window().keyTest());
  EXPECT_FALSE(window().keyTest());
  // The key mark and the codes outlive the window, because the key buffer is never reset.
  EXPECT_EQ(window().keyCodes(), std::vector<uint32_t>{'x'});
}

TEST_F(StatusWindowTest, CloseButtonEntersTheCloseRequestAndStaysOpen) {
  ASSERT_TRUE(openWindow());
  deliver([](DisplayEvents& events) { events.closeRequested(); });
  // The close button is stored as a key code, kCloseRequest. The window stays open: no "A close"
  // is logged and presents go on.
  EXPECT_EQ(window().keyCodes(), std::vector<uint32_t>{kCloseRequest});
  EXPECT_TRUE(window().keyTest());
  nextPresentMarks();  // still refreshing
  const std::vector<std::string> calls = script_.log();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "A close"), 0);
}

TEST_F(StatusWindowTest, RefreshPutsMarkedRowsAndClearsTheMarks) {
  ASSERT_TRUE(openWindow());
  // Marking rows 10 to 17 inclusive marks 8 rows. After a present has put them on the screen, no
  // changed band remains.
  window().withFrame([](Frame& frame) { frame.markRows(10, 17); });
  EXPECT_TRUE(eventually([this] { return script_.lastMarked() == 8; }));
  int marked = 0;
  window().withFrame([&marked](Frame& frame) {
    frame.forEachChangedBand([&marked](int, int count) { marked += count; });
  });
  EXPECT_EQ(marked, 0);
}

TEST_F(StatusWindowTest, FocusChangesMarkEveryRow) {
  ASSERT_TRUE(openWindow());
  // The active flag follows the focus: full screen shows it below.
  deliver([](DisplayEvents& events) { events.focusChanged(false); });
  // A focus change marks every row, 480 of them, once; the present after that finds none marked.
  EXPECT_EQ(nextPresentMarks(), 480)
      << "windowed, an inactive window still refreshes";
  EXPECT_EQ(nextPresentMarks(), 0);
  deliver([](DisplayEvents& events) { events.focusChanged(true); });
  EXPECT_EQ(nextPresentMarks(), 480);
  deliver([](DisplayEvents& events) { events.pictureLost(); });
  EXPECT_EQ(nextPresentMarks(), 480);
}

TEST_F(StatusWindowTest, InactiveFullScreenDoesNotRefresh) {
  // Refusing both windowed opens is how this test reaches full screen.
  script_.refused = {"A open windowed", "B open windowed"};
  ASSERT_TRUE(openWindow());
  ASSERT_TRUE(fullScreen(script_));
  nextPresentMarks();  // active from the start: full screen refreshes
  deliver([](DisplayEvents& events) { events.focusChanged(false); });
  const size_t presents = script_.presents();
  // Sixty milliseconds is six refresh cycles; an inactive full-screen window presents none of
  // them.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(script_.presents(), presents);
  deliver([](DisplayEvents& events) { events.focusChanged(true); });
  EXPECT_EQ(nextPresentMarks(), 480);
}

TEST_F(StatusWindowTest, FullScreenSwitchAndBack) {
  ASSERT_TRUE(openWindow());
  deliver([](DisplayEvents& events) {
    // The focus is lost before the switch, yet the window is active after the switch.
    events.focusChanged(false);
    events.fullScreenSwitchRequested();
  });
  ASSERT_TRUE(eventually([this] { return fullScreen(script_); }));
  // Active after every switch, though the focus was lost before it: full
  // screen refreshes.
  EXPECT_EQ(nextPresentMarks(), 480);
  deliver([](DisplayEvents& events) { events.fullScreenSwitchRequested(); });
  ASSERT_TRUE(eventually([this] { return !fullScreen(script_); }));
  const std::vector<std::string> calls = script_.log();
  // A switch closes the window and reopens it in the other form, without a new connect or saver
  // call.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "A connect", "A saver off", "A open windowed", "A close",
                       "A open full", "A close", "A open windowed"}));
}

TEST_F(StatusWindowTest, FailedSwitchReturnsToTheFormItHad) {
  ASSERT_TRUE(openWindow());
  script_.refuse({"A open full"});
  deliver([](DisplayEvents& events) { events.fullScreenSwitchRequested(); });
  // The seven entries are the three from opening, then the close, the refused full open, the close
  // and the windowed reopen.
  EXPECT_TRUE(eventually([this] { return script_.log().size() == 7; }));
  const std::vector<std::string> calls = script_.log();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 3, calls.end()),
            (std::vector<std::string>{"A close", "A open full", "A close",
                                      "A open windowed"}));
  EXPECT_FALSE(fullScreen(script_));
  EXPECT_EQ(nextPresentMarks(), 480);
}

// A status line holds the window lock from its first print to its last: the
// window thread waits meanwhile, and close() finds the lock free.
TEST_F(StatusWindowTest, AStatusLineHoldsOffTheRefreshUntilItEnds) {
  ASSERT_TRUE(openWindow());
  nextPresentMarks();  // refreshing
  size_t presentsDuringLine = 0;
  size_t presentsBefore = 0;
  // The BEL byte makes the bell callback run inside the print, while the window lock is held; the
  // sixty-millisecond sleep there must see no present.
  const unsigned char text[] = {'a', 0x07, 'b'};
  printTextThenLineEnd(window().text(), text, sizeof text, [&] {
    presentsBefore = script_.presents();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    presentsDuringLine = script_.presents() - presentsBefore;
  });
  EXPECT_EQ(presentsDuringLine, 0u);
  nextPresentMarks();  // refreshing again
  window().close();
  EXPECT_FALSE(window().isOpen());
  const std::vector<std::string> calls = script_.log();
  // Closing after the line has ended runs through to the disconnect.
  EXPECT_EQ(calls.back(), "A disconnect");
}

TEST_F(StatusWindowTest, WindowSystemGoneLeavesKeysAndCloseWorking) {
  ASSERT_TRUE(openWindow());
  deliver([](DisplayEvents& events) { events.keyEntered('k'); });
  // The window system goes away. The window thread releases the window on its own, while the key
  // mark and close() keep working.
  script_.lose();
  // The window thread ends on its own and releases the window.
  ASSERT_TRUE(
      eventually([this] { return script_.log().back() == "A disconnect"; }));
  EXPECT_TRUE(script_.screenSaverOn);
  EXPECT_TRUE(window().keyTest());
  EXPECT_FALSE(window().keyTest());
  window().close();
  EXPECT_FALSE(window().isOpen());
}

TEST_F(StatusWindowTest, EachOpenStartsAFreshPictureAndGrid) {
  ASSERT_TRUE(openWindow());
  const unsigned char text[] = {'a', 'b', '\r', '\n', 'c'};
  printText(window().text(), text, sizeof text, [] {});
  // The bytes "ab", CR LF and "c" leave the cursor in row 1. Reopening must bring it back to the
  // top-left cell with no pending wrap, on an all-black picture.
  EXPECT_EQ(window().text().cursor().row, 1);
  window().close();
  ASSERT_TRUE(openWindow());
  EXPECT_EQ(window().text().cursor().row, 0);
  EXPECT_EQ(window().text().cursor().column, 0);
  EXPECT_FALSE(window().text().cursor().pendingWrap);
  std::vector<uint32_t> picture;
  window().withFrame([&picture](Frame& frame) { picture = frame.picture(); });
  EXPECT_TRUE(std::all_of(picture.begin(), picture.end(),
                          [](uint32_t p) { return p == kOpaqueBlack; }));
}

}  // namespace
}  // namespace scrpack
