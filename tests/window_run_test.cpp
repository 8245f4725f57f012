// The tool as a process with a display: a private X server, keys typed and
// the close button pressed while it packs, and the length of its final
// pause measured from the outside.
//
// The list holds many names (each makes the tool create a file) and ends
// with one large file; the pack takes its place, whole, only at the end of
// the packing, and the pause is the time from then to the process's exit.
// Every missing name, and every name from the 32nd on, gets a problem line,
// so the runs end with status 1, and in the window the final pause then
// lasts until a key or the close button.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "status/problem_recap.h"
#include "status/status_text.h"
#include "tests/process.h"
#include "tests/temp_dir.h"
#include "tests/xvfb.h"
#include "window/frame.h"

namespace scrpack {
namespace test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kNames = 10000;
constexpr size_t kBigSize = 8 << 20;
constexpr size_t kPackSize = 1536 + kBigSize;
const char kTitle[] = "scrpack";
const char kFinal[] = "Jpeg files are packed to velkoscr";
const char kHold[] = "Press a key or close this window to end";
// Longer than the pause of a run without problems.
constexpr auto kPastThePause = std::chrono::milliseconds(1600);

std::vector<std::string> listedNames() {
  std::vector<std::string> names;
  for (int i = 1; i <= kNames; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%04d", i);
    names.push_back(name);
  }
  names.push_back("big");
  return names;
}

constexpr int kExitWithProblems = 1;

// The directory pass's lines: each name with its problem lines.
std::vector<std::string> directoryPassLines() {
  std::vector<std::string> lines;
  int k = 0;
  for (const std::string& name : listedNames()) {
    lines.push_back(name);
    if (name != "big")
      lines.push_back(name + ": not found; packed with size 0");
    if (++k >= 32) {
      lines.push_back(name +
                      ": no directory slot left; packed without an entry");
    }
  }
  return lines;
}

// The pid of this process's child that runs scrpack; 0 for none.
pid_t runningToolPid() {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string pid, comm, state;
    pid_t parent = 0;
    if (in >> pid >> comm >> state >> parent && parent == ::getpid() &&
        comm == "(scrpack)") {
      return static_cast<pid_t>(std::stol(pid));
    }
  }
  return 0;
}

// The window's picture after |lines| as the text grid draws them, without
// the alpha that a grab does not give. In these runs problem lines, and
// only they, hold ": ".
std::vector<uint32_t> gridOf(const std::vector<std::string>& lines) {
  Frame frame(640, 480);
  std::mutex lock;  // no other thread here
  StatusText text(frame, lock);
  for (const std::string& line : lines) {
    text.setProblemColour(line.find(": ") != std::string::npos);
    printTextThenLineEnd(text,
                         reinterpret_cast<const unsigned char*>(line.data()),
                         line.size(), [] {});
  }
  text.paint();
  std::vector<uint32_t> picture = frame.picture();
  for (uint32_t& p : picture) p &= 0xFFFFFFu;
  return picture;
}

std::string bigContents() {
  std::string bytes(kBigSize, '\0');
  uint32_t state = 12345;
  for (char& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

class WindowedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.started()) << "Xvfb did not start";
    std::string list;
    for (const std::string& name : listedNames()) list += name + "\r\n";
    dir_.write("data/flist", list);
    dir_.write("data/big", bigContents());
  }

  void TearDown() override {
    if (run_.valid()) run_.wait();
  }

  void start(const std::vector<std::string>& environment) {
    ToolOptions options;
    options.environment = environment;
    start_ = Clock::now();
    run_ = std::async(std::launch::async, [this, options] {
      return runTool(dir_.path(), options);
    });
  }
  void startOnServer() { start({"DISPLAY=" + server_.name()}); }

  double now() const {
    return std::chrono::duration<double>(Clock::now() - start_).count();
  }

  XID waitForWindow(XClient& client) {
    XID window = 0;
    EXPECT_TRUE(eventually(
        [&] { return (window = client.findWindow(kTitle)) != 0; }, 20));
    // Keys typed now go to the window.
    EXPECT_TRUE(eventually([&] { return client.focus() == window; }));
    return window;
  }

  // When the last file's bytes reached the pack: the end of the packing,
  // up to the pack's last buffer, which is written out at the very end.
  double waitUntilPacked() {
    const fs::path pack = dir_.path() / "velkoscr";
    EXPECT_TRUE(eventually(
        [&] {
          std::error_code error;
          const auto size = fs::file_size(pack, error);
          return !error && size + (256 << 10) >= kPackSize;
        },
        60));
    return now();
  }

  bool stillRunning() {
    return run_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  }

  double finish(ToolRun* result) {
    *result = run_.get();
    return now();
  }

  void expectWholePack() {
    const std::string pack = dir_.read("velkoscr");
    ASSERT_EQ(pack.size(), kPackSize);
    EXPECT_TRUE(pack.substr(1536) == bigContents());
    EXPECT_EQ(pack.substr(48, 6), std::string("n0001\0", 6));
  }

  Xvfb server_;
  TempDir dir_;
  Clock::time_point start_;
  std::future<ToolRun> run_;
};

TEST_F(WindowedRun, KeyDuringPackingEndsThePauseAtOnce) {
  XClient client(server_.name());
  startOnServer();
  waitForWindow(client);
  ASSERT_TRUE(xdotool(server_.name(), "key space"));
  const double keyAt = now();
  const double packedAt = waitUntilPacked();
  ToolRun result;
  const double exitAt = finish(&result);
  EXPECT_LT(keyAt, packedAt) << "the packing was over before the key came";
  EXPECT_LT(exitAt - packedAt, 1.2) << "the pause was not cut short";
  EXPECT_EQ(result.exitCode, kExitWithProblems);
  EXPECT_EQ(result.output, "")
      << "the window shows the status, not the console";
  expectWholePack();
}

TEST_F(WindowedRun, ProblemsHoldThePauseUntilAKeyWithEveryLineShown) {
  XClient client(server_.name());
  startOnServer();
  const XID window = waitForWindow(client);
  waitUntilPacked();
  const Clock::time_point packedTime = Clock::now();
  // During the pause: the window shows the grid as the text grid drew it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<uint32_t> shown = client.grab(192, 144, 640, 480);
  // Past the pause of a run without problems, the window is still there.
  std::this_thread::sleep_until(packedTime + kPastThePause);
  EXPECT_TRUE(stillRunning()) << "the problems flashed past";
  EXPECT_TRUE(client.viewable(window));
  ASSERT_TRUE(xdotool(server_.name(), "key space"));
  const double keyAt = now();
  ToolRun result;
  const double exitAt = finish(&result);
  EXPECT_LT(exitAt - keyAt, 1.0) << "the key did not end the pause";
  EXPECT_EQ(result.exitCode, kExitWithProblems);
  expectWholePack();

  std::vector<std::string> lines = directoryPassLines();
  std::vector<std::string> problems;
  for (const std::string& line : lines) {
    if (line.find(": ") != std::string::npos) problems.push_back(line);
  }
  for (const std::string& name : listedNames()) lines.push_back(name);
  lines.push_back(kFinal);
  // The last screen: the heading, as many problem lines as fit between it
  // and the line that counts the rest, and the hold line above the empty
  // bottom row.
  lines.push_back(kRecapHeading);
  constexpr size_t kRecapLines = 60 - 4;
  lines.insert(lines.end(), problems.begin(), problems.begin() + kRecapLines);
  lines.push_back("and " + std::to_string(problems.size() - kRecapLines) +
                  " more problem lines");
  lines.push_back(kHold);
  EXPECT_TRUE(shown == gridOf(lines))
      << "the window does not show the last screen";
}

// A run of 45 names whose first is missing: its problem line scrolls off
// the grid long before the end, and the held pause shows it again, with
// every other problem line, above the line that asks for a key.
TEST(WindowedShortRun, HeldPauseShowsEveryProblemLineOfTheRun) {
  Xvfb server;
  ASSERT_TRUE(server.started()) << "Xvfb did not start";
  TempDir dir;
  std::vector<std::string> names;
  std::string list;
  for (int i = 1; i <= 45; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "n%02d", i);
    names.push_back(name);
    list += names.back() + "\n";
    if (i > 1) dir.write(std::string("data/") + name, name);
  }
  dir.write("data/flist", list);
  std::vector<std::string> lines;
  std::vector<std::string> problems;
  const auto say = [&](const std::string& line) {
    problems.push_back(line);
    lines.push_back(line);
  };
  for (size_t i = 0; i < names.size(); ++i) {
    lines.push_back(names[i]);
    if (i == 0) say(names[i] + ": not found; packed with size 0");
    if (i >= 31)
      say(names[i] + ": no directory slot left; packed without an entry");
  }
  lines.insert(lines.end(), names.begin(), names.end());
  lines.push_back(kFinal);
  ASSERT_GT(lines.size(), 60u) << "the first problem line must scroll away";
  lines.push_back("Problems in this run:");
  lines.insert(lines.end(), problems.begin(), problems.end());
  lines.push_back(kHold);
  const std::vector<uint32_t> expected = gridOf(lines);

  XClient client(server.name());
  ToolOptions options;
  options.environment = {"DISPLAY=" + server.name()};
  auto run = std::async(std::launch::async,
                        [&] { return runTool(dir.path(), options); });
  std::vector<uint32_t> shown;
  EXPECT_TRUE(eventually(
      [&] {
        shown = client.grab(192, 144, 640, 480);
        return shown == expected;
      },
      20))
      << "the held pause does not show the problem lines";
  EXPECT_EQ(run.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the pause did not hold";
  EXPECT_TRUE(xdotool(server.name(), "key space"));
  const ToolRun result = run.get();
  EXPECT_EQ(result.exitCode, kExitWithProblems);
  EXPECT_EQ(result.output, "");
  // Standard error has each problem line once, in the order said.
  std::string errors;
  for (const std::string& line : problems) errors += "scrpack: " + line + "\n";
  EXPECT_EQ(result.errors, errors);
}

// Written in place (a read-only folder), the pack is finished before an
// interrupt ends the run; the window, still open, then says so in its last
// line for the length of the final pause.
TEST_F(WindowedRun, HeldInterruptIsSaidInTheWindow) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  // Every name twenty times: the packing lasts well past the window's
  // opening, when the interrupt comes.
  std::string list;
  for (int round = 0; round < 20; ++round) {
    for (const std::string& name : listedNames()) {
      if (name != "big") list += name + "\r\n";
    }
  }
  dir_.write("data/flist", list + "big\r\n");
  dir_.write("velkoscr", "old pack");
  makeWorldWritable(dir_.path() / "velkoscr");
  makeWorldWritable(dir_.path() / "data");
  makeReadOnly(dir_.path());
  XClient client(server_.name());
  ToolOptions options;
  options.environment = {"DISPLAY=" + server_.name()};
  options.unprivileged = true;
  run_ = std::async(std::launch::async,
                    [this, options] { return runTool(dir_.path(), options); });
  waitForWindow(client);
  const std::string notice = "velkoscr: interrupted; the pack is complete";
  // The notice in the row above the empty bottom row, as the grid draws it.
  std::vector<std::string> lines(60, "");
  lines.push_back(notice);
  const std::vector<uint32_t> expected = gridOf(lines);
  const auto noticeRow = [](const std::vector<uint32_t>& picture) {
    return std::vector<uint32_t>(picture.begin() + 58 * 8 * 640,
                                 picture.begin() + 59 * 8 * 640);
  };
  ASSERT_TRUE(stillRunning()) << "the run ended before the interrupt";
  const pid_t pid = runningToolPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  EXPECT_TRUE(eventually(
      [&] {
        return noticeRow(client.grab(192, 144, 640, 480)) ==
               noticeRow(expected);
      },
      30))
      << "the window does not say what became of the pack";
  ToolRun result;
  finish(&result);
  EXPECT_EQ(result.exitCode, 128 + SIGINT);
  EXPECT_NE(result.errors.find("scrpack: " + notice + "\n"), std::string::npos)
      << result.errors;
  expectWholePack();
}

// None of these is a key for the pause; a space afterwards ends it.
TEST_F(WindowedRun, AltF4F10ShiftAndAltLeaveThePauseWhole) {
  XClient client(server_.name());
  startOnServer();
  const XID window = waitForWindow(client);
  ASSERT_TRUE(
      xdotool(server_.name(), "key --delay 10 alt+F4 F10 Shift_L Alt_L"));
  const double keysAt = now();
  const double packedAt = waitUntilPacked();
  EXPECT_TRUE(client.viewable(window)) << "Alt+F4 closed the window";
  std::this_thread::sleep_for(kPastThePause);
  EXPECT_TRUE(stillRunning()) << "a key ended the pause";
  ASSERT_TRUE(xdotool(server_.name(), "key space"));
  ToolRun result;
  const double exitAt = finish(&result);
  EXPECT_LT(keysAt, packedAt) << "the packing was over before the keys came";
  EXPECT_GE(exitAt - packedAt, 1.45);
  EXPECT_EQ(result.exitCode, kExitWithProblems);
}

TEST_F(WindowedRun, CloseButtonEndsThePauseAndTheWindowStaysToTheEnd) {
  XClient client(server_.name());
  startOnServer();
  const XID window = waitForWindow(client);
  client.sendDeleteWindow(window);
  const double closeAt = now();
  // A few refresh cycles: the tool has taken the request, and the window
  // must outlast it while the packing goes on.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(client.viewable(window)) << "closed by the close button";
  const double packedAt = waitUntilPacked();
  ToolRun result;
  const double exitAt = finish(&result);
  EXPECT_LT(closeAt, packedAt)
      << "the packing was over before the close button";
  EXPECT_LT(exitAt - packedAt, 1.2);
  EXPECT_EQ(result.exitCode, kExitWithProblems);
  expectWholePack();
  EXPECT_EQ(client.findWindow(kTitle), 0u)
      << "the window is gone after the run";
}

TEST_F(WindowedRun, ServerKilledMidRunStillGivesTheWholePack) {
  XClient client(server_.name());
  startOnServer();
  waitForWindow(client);
  server_.kill();
  ToolRun result;
  finish(&result);
  EXPECT_EQ(result.exitCode, kExitWithProblems);
  EXPECT_EQ(result.output, "");
  expectWholePack();
}

// Full screen and back and full screen again while the run prints, then
// the display gone: the window thread's switches and its end meet the
// prints only under the window lock (this test runs under ThreadSanitizer
// too).
TEST_F(WindowedRun, ThreeSwitchesThenTheServerGoneStillGiveTheWholePack) {
  XClient client(server_.name());
  startOnServer();
  XID shown = waitForWindow(client);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(xdotool(server_.name(), "key alt+Return"));
    // Each switch makes a new window.
    XID next = 0;
    ASSERT_TRUE(eventually([&] {
      return (next = client.findWindow(kTitle)) != 0 && next != shown;
    })) << "switch "
        << i + 1;
    shown = next;
  }
  server_.kill();
  ToolRun result;
  finish(&result);
  EXPECT_EQ(result.exitCode, kExitWithProblems);
  EXPECT_EQ(result.output, "");
  expectWholePack();
}

TEST_F(WindowedRun, NoDisplayKeepsTheConsoleOutput) {
  std::string lines;
  for (const std::string& line : directoryPassLines()) lines += line + "\r\n";
  for (const std::string& name : listedNames()) lines += name + "\r\n";
  lines += std::string(kFinal) + "\r\n";
  const std::vector<std::vector<std::string>> environments = {
      {}, {std::string("DISPLAY=") + kNoServerDisplay}};
  for (const std::vector<std::string>& environment : environments) {
    fs::remove(dir_.path() / "velkoscr");
    for (const std::string& name : listedNames()) {
      if (name != "big") fs::remove(dir_.path() / "data" / name);
    }
    start(environment);
    ToolRun result;
    finish(&result);
    EXPECT_EQ(result.exitCode, kExitWithProblems);
    EXPECT_TRUE(result.output == lines)
        << (environment.empty() ? "no DISPLAY" : environment[0]);
    expectWholePack();
  }
}

}  // namespace
}  // namespace test
}  // namespace scrpack
