/*
 * Checks StatusOutput against a fake window and a fake console, both wired up by Rig, whose clock
 * moves only when the output sleeps, so pauses cost no real time. The tests cover redirected and
 * terminal consoles, a window that takes over the prints and key tests until it is closed, a recap
 * that only the window shows, and pauses that a waiting key ends early.
 */
#include "status/status_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake_console.h"

namespace scrpack {
namespace {

using test::FakeConsole;
using test::RecordingSurface;

// Counts opens, closes and key tests, and records each colour switch as a "[problem]" or
// "[status]" marker in the same list as the text pieces, so a test sees where the switches fall
// among the prints.
class FakeWindow : public WindowBackEnd {
 public:
  explicit FakeWindow(bool result) : result_(result) {}
  bool open() override {
    ++opens;
    return result_;
  }
  TextSurface& text() override { return surface; }
  bool keyTest() override {
    ++keyTests;
    return keyDown;
  }
  void close() override { ++closes; }
  void setProblemColour(bool on) override {
    surface.pieces.push_back(on ? "[problem]" : "[status]");
  }

  // What every call to open() returns.
  bool result_;
  int opens = 0;
  int closes = 0;
  int keyTests = 0;
  bool keyDown = false;
  RecordingSurface surface;
};

// Keeps plain pointers to the fakes taken before their owners move into output; they stay valid as
// long as output lives.
struct Rig {
  FakeConsole* console;
  FakeWindow* window;
  std::vector<int32_t> sleeps;
  int64_t nowUs = 0;
  std::unique_ptr<StatusOutput> output;

  Rig(bool terminal, bool windowOpens) {
    auto fakeConsole = std::make_unique<FakeConsole>(terminal);
    console = fakeConsole.get();
    auto fakeWindow = std::make_unique<FakeWindow>(windowOpens);
    window = fakeWindow.get();
    PauseClock clock;
    clock.now = [this] { return nowUs; };
    // Each sleep is logged in whole milliseconds and advances nowUs by the same time, so a pause
    // that sleeps its full length also ends by the clock.
    clock.sleep = [this](int64_t us) {
      sleeps.push_back(static_cast<int32_t>(us / 1000));
      nowUs += us;
    };
    output = std::make_unique<StatusOutput>(
        std::move(fakeWindow),
        std::make_unique<ConsoleBackEnd>(std::move(fakeConsole), nullptr),
        clock);
  }
};

TEST(StatusOutput, RedirectedConsoleGetsEachLineAndCrLfUnchanged) {
  Rig rig(/*terminal=*/false, /*windowOpens=*/false);
  EXPECT_FALSE(rig.output->open());
  rig.output->printLine("Cat.JPG\t\b\x07");
  rig.output->printLine("");
  rig.output->print(reinterpret_cast<const unsigned char*>("held"), 4);
  rig.output->pause(0);
  EXPECT_EQ(rig.console->raw, "Cat.JPG\t\b\x07\r\n\r\nheld")
      << "every pause, even one of no time, shows what is held";
}

TEST(StatusOutput, TerminalConsoleFollowsTheTextRules) {
  Rig rig(/*terminal=*/true, /*windowOpens=*/false);
  rig.output->open();
  rig.output->printLine("ab\tq");
  rig.output->printLine("next");
  EXPECT_EQ(rig.console->surface_.pieces,
            (std::vector<std::string>{"(0,0)ab      q", "(0,1)next"}));
  EXPECT_EQ(rig.console->surface_.prints, 2)
      << "each line's two prints in one call to the surface, for one write";
}

TEST(StatusOutput, OpenWindowTakesThePrintsAndTheKeyTestsUntilClose) {
  Rig rig(/*terminal=*/false, /*windowOpens=*/true);
  // Left over from an earlier use.
  rig.window->surface.place(TextCursor{0, 7, /*pendingWrap=*/true});
  EXPECT_TRUE(rig.output->open());
  rig.output->printLine("name");
  EXPECT_EQ(rig.window->surface.pieces, std::vector<std::string>{"(0,0)name"});
  EXPECT_TRUE(rig.console->raw.empty());
  EXPECT_EQ(rig.console->surface_.prints, 0);

  rig.window->keyDown = true;
  // With a key already down, the pause ends after its first key test and never sleeps.
  rig.output->pause(1500);
  EXPECT_EQ(rig.window->keyTests, 1);
  EXPECT_TRUE(rig.sleeps.empty());

  rig.output->close();
  EXPECT_EQ(rig.window->closes, 1);
  rig.output->printLine("after");
  rig.output->pause(0);
  EXPECT_EQ(rig.console->raw, "after\r\n") << "back on the console";
  rig.output->close();
  EXPECT_EQ(rig.window->closes, 1) << "closing twice closes once";
}

// The recap is the window's own: the console and redirected output never
// get it. In the window, problem lines, and only they, are set apart.
TEST(StatusOutput, RecapGoesToTheWindowAlone) {
  ProblemRecap recap;
  recap.add("a: not found; packed with size 0");
  recap.add("b: not found; packed with size 0");
  recap.add("d: not found; packed with size 0");
  for (bool terminal : {false, true}) {
    Rig rig(terminal, /*windowOpens=*/false);
    rig.output->open();
    rig.output->printProblemLine("c: empty; packed with size 0");
    rig.output->printRecap(recap, 2);
    rig.output->pause(0);
    if (terminal) {
      EXPECT_EQ(rig.console->surface_.pieces,
                std::vector<std::string>{"(0,0)c: empty; packed with size 0"});
    } else {
      EXPECT_EQ(rig.console->raw, "c: empty; packed with size 0\r\n");
    }
  }
  Rig rig(/*terminal=*/false, /*windowOpens=*/true);
  rig.output->open();
  // With 57 rows kept below, only the heading, one entry and the more line fit; recapMoreLine(2)
  // stands for the two entries left out.
  rig.output->printRecap(recap, 60 - 3);
  EXPECT_EQ(rig.window->surface.pieces,
            (std::vector<std::string>{std::string("(0,0)") + kRecapHeading,
                                      "[problem]",
                                      "(0,1)a: not found; packed with size 0",
                                      "[status]", "(0,2)" + recapMoreLine(2)}));
}

TEST(StatusOutput, ConsoleKeysEndThePauseAtItsFirstTest) {
  Rig rig(/*terminal=*/false, /*windowOpens=*/false);
  rig.output->open();
  // This key ends the first pause at once; the second pause sleeps the whole 1500 ms, so the key
  // was used up by the first.
  rig.console->waiting = {'x'};  // typed during the packing
  rig.output->pause(1500);
  EXPECT_TRUE(rig.sleeps.empty());

  rig.output->pause(1500);  // no key: the whole pause
  int32_t total = 0;
  for (int32_t ms : rig.sleeps) total += ms;
  EXPECT_EQ(total, 1500);
}

}  // namespace
}  // namespace scrpack
