// scrunpack show on a private X server: the sheet in a window, picked with
// keys and a click through xdotool, a picture shown fitted, and the window
// read back as pixels at each step.
#include <gtest/gtest.h>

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

ToolRun shell(const TempDir& dir, const std::string& command) {
  ToolOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", command};
  return runTool(dir.path(), options);
}

// Joins a viewer's thread however the test ends: a test that stopped early
// ends the X server first, which ends the viewer.
class Joined {
 public:
  Joined(Xvfb* server, std::thread* thread)
      : server_(server), thread_(thread) {}
  ~Joined() {
    if (!thread_->joinable()) return;
    server_->kill();
    thread_->join();
  }
  Joined(const Joined&) = delete;
  Joined& operator=(const Joined&) = delete;

 private:
  Xvfb* server_;
  std::thread* thread_;
};

class Show : public ::testing::Test {
 protected:
  void SetUp() override {
    // A red and a blue picture, and a text file that is no picture.
    ASSERT_EQ(shell(dir_,
                    "mkdir data && convert -size 400x300 xc:red data/red.jpg "
                    "&& convert -size 300x400 xc:blue data/blue.jpg && "
                    "echo text > data/note.jpg && printf "
                    "'red.jpg\\nblue.jpg\\nnote.jpg\\n' > data/flist")
                  .exitCode,
              0);
    ASSERT_EQ(runTool(dir_.path()).exitCode, 0);
  }
  ToolRun unpack(const std::vector<std::string>& arguments,
                 const std::string& display) {
    ToolOptions options;
    options.program = SCRUNPACK_BINARY;
    options.arguments = arguments;
    if (!display.empty()) options.environment = {"DISPLAY=" + display};
    return runTool(dir_.path(), options);
  }
  TempDir dir_;
};

TEST_F(Show, WithoutADisplayItSaysSoAndExitsTwo) {
  const ToolRun run = unpack({"show"}, kNoServerDisplay);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.errors.find("no display to show the sheet on"),
            std::string::npos)
      << run.errors;
}

TEST_F(Show, KeysAndAClickPickEnterShowsEscapeGoesBackAndEnds) {
  Xvfb server(1400, 900);
  ASSERT_TRUE(server.started());
  XClient client(server.name());
  ToolRun run;
  std::thread viewer([&] { run = unpack({"show"}, server.name()); });
  const Joined joined(&server, &viewer);
  XID window = 0;
  ASSERT_TRUE(eventually([&] {
    window = client.findWindow("scrunpack velkoscr");
    return window != 0 && client.viewable(window);
  }));
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(client.geometry(window, &x, &y, &width, &height));
  const SheetLayout layout(3);
  EXPECT_EQ(width, layout.width());
  EXPECT_EQ(height, layout.height());
  // The pixel at (px, py) of the window, once it has that colour.
  const auto shows = [&](int px, int py, uint32_t colour) {
    return eventually([&] {
      const std::vector<uint32_t> p = client.grab(x + px, y + py, 1, 1);
      return p.size() == 1 && p[0] == colour;
    });
  };
  const auto edgeOf = [&](size_t index) {
    const Rect c = layout.cell(index);
    return std::make_pair(c.x + 1, c.y + c.height / 2);
  };
  const Rect redBox = layout.thumbBox(0);
  EXPECT_TRUE(shows(edgeOf(0).first, edgeOf(0).second, kPickedEdge))
      << "the first entry is picked";
  EXPECT_TRUE(shows(redBox.x + redBox.width / 2, redBox.y + redBox.height / 2,
                    0xFE0000) ||
              shows(redBox.x + redBox.width / 2, redBox.y + redBox.height / 2,
                    0xFF0000));
  const Rect noteBox = layout.thumbBox(2);
  EXPECT_TRUE(shows(noteBox.x, noteBox.y, kProblemEdge));

  ASSERT_TRUE(xdotool(server.name(),
                      "key --window " + std::to_string(window) + " Right"));
  EXPECT_TRUE(shows(edgeOf(1).first, edgeOf(1).second, kPickedEdge));
  EXPECT_TRUE(shows(edgeOf(0).first, edgeOf(0).second, kSheetBackground));

  // Enter: the blue picture alone, fitted and centred on black.
  ASSERT_TRUE(xdotool(server.name(),
                      "key --window " + std::to_string(window) + " Return"));
  EXPECT_TRUE(shows(width / 2, height / 2, 0x0000FE) ||
              shows(width / 2, height / 2, 0x0000FF));
  EXPECT_TRUE(shows(5, height / 2, 0x000000));
  ASSERT_TRUE(xdotool(server.name(),
                      "key --window " + std::to_string(window) + " Escape"));
  EXPECT_TRUE(shows(edgeOf(1).first, edgeOf(1).second, kPickedEdge));

  // A click on the third cell picks it.
  const Rect third = layout.cell(2);
  ASSERT_TRUE(xdotool(server.name(),
                      "mousemove " + std::to_string(x + third.x + 20) + " " +
                          std::to_string(y + third.y + 20) + " click 1"));
  EXPECT_TRUE(shows(edgeOf(2).first, edgeOf(2).second, kPickedEdge));

  // Escape on the sheet ends the viewer; the window may be gone before
  // xdotool lets go of the key, which it reports as a failure.
  xdotool(server.name(), "key --window " + std::to_string(window) + " Escape");
  viewer.join();
  EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST_F(Show, TheCloseButtonEndsIt) {
  Xvfb server;
  ASSERT_TRUE(server.started());
  XClient client(server.name());
  ToolRun run;
  std::thread viewer([&] { run = unpack({"show"}, server.name()); });
  const Joined joined(&server, &viewer);
  XID window = 0;
  ASSERT_TRUE(eventually([&] {
    window = client.findWindow("scrunpack velkoscr");
    return window != 0 && client.viewable(window);
  }));
  client.sendDeleteWindow(window);
  viewer.join();
  EXPECT_EQ(run.exitCode, 0) << run.errors;
}

}  // namespace
}  // namespace test
}  // namespace scrpack
