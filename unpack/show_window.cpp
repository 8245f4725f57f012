// scrunpack show: the contact sheet in a window, through the display port
// that the status window uses. One thread owns the window from start to end.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pictures/contact_sheet.h"
#include "pictures/sheet_viewer.h"
#include "platform/system.h"
#include "reader/pack_reader.h"
#include "unpack/commands.h"
#include "unpack/entry_pictures.h"
#include "unpack/name_text.h"
#include "unpack/pack_source.h"
#include "window/display.h"
#include "window/frame.h"

namespace scrpack {
namespace unpack {
namespace {

// How long the loop waits between looks at the window's messages.
constexpr int64_t kPollMicroseconds = 10000;

class ShowEvents : public DisplayEvents {
 public:
  explicit ShowEvents(SheetViewer* viewer) : viewer_(viewer) {}
  void keyEntered(uint32_t code) override { take(viewer_->key(code)); }
  void pointerPressed(int x, int y) override { take(viewer_->click(x, y)); }
  void closeRequested() override { quit_ = true; }
  void focusChanged(bool) override {}
  void pictureLost() override { redraw_ = true; }
  void fullScreenSwitchRequested() override {}

  bool quit_ = false;
  bool redraw_ = true;

 private:
  void take(ViewerChange change) {
    if (change == ViewerChange::kQuit) quit_ = true;
    if (change == ViewerChange::kRedraw) redraw_ = true;
  }
  SheetViewer* viewer_;
};

// The picked entry fitted to the window, or its reason on black.
Pixels pictureView(PackReader& pack, const SheetEntry& entry, int width,
                   int height) {
  Pixels fitted;
  std::string problem = entry.problem;
  std::vector<unsigned char> bytes;
  const PackItem* item = nullptr;
  for (const PackItem& i : pack.items()) {
    if (i.slot == entry.slot) item = &i;
  }
  if (problem.empty() && item && pack.read(*item, &bytes) == PackError::kNone) {
    problem = describePicture(
        decodePicture(bytes.data(), bytes.size(), width, height, &fitted));
  }
  Pixels view = centred(fitted, width, height);
  if (!problem.empty()) {
    const std::vector<std::string> lines =
        wrapText(problem, static_cast<size_t>(std::max(1, width / 8 - 2)), 8);
    int y = height / 2 - static_cast<int>(lines.size()) * 5;
    for (const std::string& line : lines) {
      drawText(&view, 8, y, line, kSheetText);
      y += 10;
    }
  }
  return view;
}

// The viewer draws and shows on one thread: its frame needs no lock.
void putInFrame(const Pixels& pixels, Frame* frame) {
  for (int y = 0; y < frame->height(); ++y) {
    uint32_t* row = frame->row(y);
    for (int x = 0; x < frame->width(); ++x) {
      row[x] = kOpaqueBlack | pixels.at(x, y);
    }
  }
  frame->markAll();
}

// The platform's display method, with a window of the sheet's size open;
// null when no window system answers.
std::unique_ptr<DisplayMethod> openWindow(const std::string& title, int width,
                                          int height) {
  std::unique_ptr<DisplayMethod> method = DisplayMethod::Create();
  if (!method || !method->reachable() || !method->connect()) return nullptr;
  if (!method->open(DisplayForm::kWindowed, title, width, height)) {
    method->close();
    method->disconnect();
    return nullptr;
  }
  method->finishOpening();
  return method;
}

}  // namespace

int runShow(const Arguments& arguments) {
  PackReader pack;
  if (!openPack(arguments, &pack)) return kExitUnusable;
  std::vector<SheetEntry> entries = sheetEntries(pack);
  const Pixels sheet = drawSheet(entries);
  const SheetLayout layout(entries.size());
  const std::unique_ptr<DisplayMethod> method = openWindow(
      "scrunpack " + shownPackName(arguments.pack), sheet.width, sheet.height);
  if (!method) {
    std::fprintf(stderr,
                 "scrunpack: no display to show the sheet on; "
                 "'scrunpack sheet' writes it to a file\n");
    return kExitUnusable;
  }
  Frame frame(sheet.width, sheet.height);
  SheetViewer viewer(layout);
  ShowEvents events(&viewer);
  bool alive = true;
  while (alive && !events.quit_) {
    if (events.redraw_) {
      events.redraw_ = false;
      putInFrame(viewer.showingPicture()
                     ? pictureView(pack, entries[viewer.picked()], sheet.width,
                                   sheet.height)
                     : pickedSheet(sheet, layout, viewer.picked()),
                 &frame);
    }
    method->present(frame);
    frame.clearMarks();
    alive = method->pumpMessages(events);
    method->show();
    if (!events.redraw_ && !events.quit_) {
      platform::sleepMicroseconds(kPollMicroseconds);
    }
  }
  method->close();
  method->disconnect();
  return kExitFine;
}

}  // namespace unpack
}  // namespace scrpack
