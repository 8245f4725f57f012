// scrunpack show: the contact sheet in a window the user sizes, through
// the display port that the status window uses. One thread owns the window
// from start to end.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pictures/contact_sheet.h"
#include "pictures/sheet_view.h"
#include "pictures/sheet_viewer.h"
#include "platform/system.h"
#include "reader/pack_reader.h"
#include "unpack/commands.h"
#include "unpack/entry_pictures.h"
#include "unpack/name_text.h"
#include "unpack/pack_input.h"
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
  void wheelTurned(int notches) override { take(viewer_->wheel(notches)); }
  void sizeChanged(int width, int height) override {
    take(viewer_->resize(width, height));
  }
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

// The picked entry fitted to a window of |width| x |height|, or its reason
// on black.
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

// What the window shows: the sheet laid out for its size, or the picked
// picture fitted to it, decoded again only when the window's size or the
// pick has changed.
class ShowPicture {
 public:
  ShowPicture(PackReader* pack, const std::vector<SheetEntry>* entries)
      : pack_(pack), entries_(entries) {}

  Pixels draw(const SheetViewer& viewer) {
    const SheetView& view = viewer.view();
    if (!viewer.showingPicture()) {
      return drawView(view, *entries_, viewer.picked(), &thumbnails_);
    }
    if (!haveFitted_ || fittedIndex_ != viewer.picked() ||
        fitted_.width != view.width() || fitted_.height != view.height()) {
      fitted_ = pictureView(*pack_, (*entries_)[viewer.picked()], view.width(),
                            view.height());
      fittedIndex_ = viewer.picked();
      haveFitted_ = true;
    }
    return fitted_;
  }

 private:
  PackReader* pack_;
  const std::vector<SheetEntry>* entries_;
  ViewThumbnails thumbnails_;
  Pixels fitted_;
  size_t fittedIndex_ = 0;
  bool haveFitted_ = false;
};

// The platform's display method, with a resizable window open that holds
// the whole sheet where the screen has room for it; null when no window
// system answers.
std::unique_ptr<DisplayMethod> openWindow(const std::string& title, int width,
                                          int height) {
  std::unique_ptr<DisplayMethod> method = DisplayMethod::Create();
  if (!method || !method->reachable() || !method->connect()) return nullptr;
  int minWidth = 0, minHeight = 0;
  SheetView::minimumSize(&minWidth, &minHeight);
  method->setMinimumSize(minWidth, minHeight);
  if (!method->open(DisplayForm::kResizable, title, width, height)) {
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
  const std::vector<SheetEntry> entries = sheetEntries(pack);
  int width = 0, height = 0;
  SheetView::fullSize(entries.size(), &width, &height);
  const std::unique_ptr<DisplayMethod> method =
      openWindow("scrunpack " + shownPackName(arguments.pack), width, height);
  if (!method) {
    std::fprintf(stderr,
                 "scrunpack: no display to show the sheet on; "
                 "'scrunpack sheet' writes it to a file\n");
    return kExitUnusable;
  }
  SheetViewer viewer(entries.size(), width, height);
  ShowEvents events(&viewer);
  ShowPicture picture(&pack, &entries);
  std::unique_ptr<Frame> frame;
  // The window's messages first: a window cut to the screen reports its
  // size before anything is drawn for it.
  bool alive = method->pumpMessages(events);
  while (alive && !events.quit_) {
    if (events.redraw_) {
      events.redraw_ = false;
      const SheetView& view = viewer.view();
      if (!frame || frame->width() != view.width() ||
          frame->height() != view.height()) {
        frame = std::make_unique<Frame>(view.width(), view.height());
      }
      putInFrame(picture.draw(viewer), frame.get());
    }
    if (frame) {
      method->present(*frame);
      frame->clearMarks();
    }
    method->show();
    alive = method->pumpMessages(events);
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
