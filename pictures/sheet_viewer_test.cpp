/*
 * Drives SheetViewer through scripted keys, wheel turns, resizes and clicks, checking after each
 * the change reported, the pick and whether a picture shows. play() also checks after every key
 * that the picked cell lies within the window's height, so each script checks pick()'s scrolling
 * too. Windows are either fullSize, where nothing scrolls, or 800 x 600, where 31 entries scroll.
 */
#include "pictures/sheet_viewer.h"

#include <gtest/gtest.h>

namespace scrpack {
namespace {

// The window of a sheet at full size.
SheetViewer fullViewer(size_t count) {
  int width = 0, height = 0;
  SheetView::fullSize(count, &width, &height);
  return SheetViewer(count, width, height);
}

// One key, and what the viewer must report and hold after it.
struct Step {
  uint32_t key;
  ViewerChange change;
  size_t picked;
  bool showing;
};

void play(SheetViewer* viewer, const std::vector<Step>& steps) {
  int n = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(viewer->key(s.key), s.change) << "step " << n;
    EXPECT_EQ(viewer->picked(), s.picked) << "step " << n;
    EXPECT_EQ(viewer->showingPicture(), s.showing) << "step " << n;
    const Rect c = viewer->view().cell(viewer->picked());
    EXPECT_TRUE(c.y >= 0 && c.y + c.height <= viewer->view().height())
        << "step " << n << ": the pick in sight";
    ++n;
  }
}

TEST(SheetViewer, ArrowsPickEnterShowsEscapeGoesBackThenEnds) {
  // Row 0 holds 0 to 5 and row 1 holds 6 and 7: Down from 1 clamps to 7, Up from 7 returns to
  // column 1, and 'x' is no viewer key.
  SheetViewer viewer = fullViewer(8);  // a row of six, then two
  play(&viewer, {
                    {kViewerLeft, ViewerChange::kNone, 0, false},
                    {kViewerRight, ViewerChange::kRedraw, 1, false},
                    {kViewerDown, ViewerChange::kRedraw, 7, false},
                    {kViewerDown, ViewerChange::kNone, 7, false},
                    {kViewerRight, ViewerChange::kNone, 7, false},
                    {kViewerUp, ViewerChange::kRedraw, 1, false},
                    {kViewerUp, ViewerChange::kNone, 1, false},
                    {kViewerEnd, ViewerChange::kRedraw, 7, false},
                    {kViewerHome, ViewerChange::kRedraw, 0, false},
                    {kViewerRight, ViewerChange::kRedraw, 1, false},
                    {'x', ViewerChange::kNone, 1, false},
                    {kViewerEnter, ViewerChange::kRedraw, 1, true},
                    {kViewerRight, ViewerChange::kNone, 1, true},
                    {kViewerEnd, ViewerChange::kNone, 1, true},
                    {kViewerEscape, ViewerChange::kRedraw, 1, false},
                    {kViewerEscape, ViewerChange::kQuit, 1, false},
                });
}

TEST(SheetViewer, PagesHomeAndEndScrollAndKeepThePickInSight) {
  // 800 x 600: five columns of the smallest cells, four rows in sight.
  SheetViewer viewer(31, 800, 600);
  ASSERT_EQ(viewer.view().columns(), 5);
  ASSERT_EQ(viewer.view().lastRowInSight(), 3);
  // Page Down from 1 goes four rows to 21, then clamps to row 6 and entry 30; a third Page Down
  // finds nothing to change.
  play(&viewer, {
                    {kViewerRight, ViewerChange::kRedraw, 1, false},
                    {kViewerPageDown, ViewerChange::kRedraw, 21, false},
                    {kViewerPageDown, ViewerChange::kRedraw, 30, false},
                    {kViewerPageDown, ViewerChange::kNone, 30, false},
                    {kViewerPageUp, ViewerChange::kRedraw, 10, false},
                    {kViewerPageUp, ViewerChange::kRedraw, 0, false},
                    {kViewerEnd, ViewerChange::kRedraw, 30, false},
                    {kViewerUp, ViewerChange::kRedraw, 25, false},
                    {kViewerHome, ViewerChange::kRedraw, 0, false},
                    {kViewerDown, ViewerChange::kRedraw, 5, false},
                });
  EXPECT_EQ(viewer.view().top(), 0);
  // End scrolls to the last top, where the last row ends at the window's bottom.
  viewer.key(kViewerEnd);
  EXPECT_EQ(viewer.view().top(),
            viewer.view().rows() * viewer.view().cellHeight() - 600);
}

TEST(SheetViewer, TheWheelScrollsARowANotchAndTakesThePickAlong) {
  SheetViewer viewer(31, 800, 600);
  const int row = viewer.view().cellHeight();
  EXPECT_EQ(viewer.wheel(1), ViewerChange::kNone) << "at the top already";
  EXPECT_EQ(viewer.wheel(-1), ViewerChange::kRedraw);
  EXPECT_EQ(viewer.view().top(), row);
  EXPECT_EQ(viewer.picked(), 5u) << "row 0 left the window";
  // A hundred notches clamp at the end of the sheet, and the pick follows into the rows in sight.
  EXPECT_EQ(viewer.wheel(-100), ViewerChange::kRedraw);
  EXPECT_EQ(viewer.view().top(), viewer.view().rows() * row - 600);
  EXPECT_GE(viewer.picked() / 5,
            static_cast<size_t>(viewer.view().firstRowInSight()));
  // Back at the top, the pick is pulled up into the rows in sight again.
  EXPECT_EQ(viewer.wheel(100), ViewerChange::kRedraw);
  EXPECT_EQ(viewer.view().top(), 0);
  EXPECT_LE(viewer.picked() / 5,
            static_cast<size_t>(viewer.view().lastRowInSight()));
  viewer.key(kViewerEnter);
  EXPECT_EQ(viewer.wheel(-1), ViewerChange::kNone)
      << "a picture does not scroll";
}

TEST(SheetViewer, AResizeLaysOutAgainWithThePickInSight) {
  SheetViewer viewer = fullViewer(31);
  // End picks 30, which each new layout must keep picked and bring into sight.
  viewer.key(kViewerEnd);
  const int sizes[][2] = {{900, 600}, {400, 300}, {1280, 1024}, {800, 600}};
  for (const auto& size : sizes) {
    EXPECT_EQ(viewer.resize(size[0], size[1]), ViewerChange::kRedraw);
    EXPECT_EQ(viewer.view().width(), size[0]);
    const Rect c = viewer.view().cell(30);
    EXPECT_TRUE(c.y >= 0 && c.y + c.height <= size[1]) << size[0];
    EXPECT_EQ(viewer.picked(), 30u);
  }
  // The same size as the last resize: no new layout and no redraw.
  EXPECT_EQ(viewer.resize(800, 600), ViewerChange::kNone);
}

TEST(SheetViewer, ClicksPickCellsAndLeaveAPicture) {
  SheetViewer viewer(31, 800, 600);
  // Cell 27 is taken at this scroll, so the clicks use window places.
  viewer.key(kViewerEnd);  // scrolled to the end
  const Rect cell = viewer.view().cell(27);
  EXPECT_EQ(viewer.click(cell.x + 5, cell.y + 5), ViewerChange::kRedraw);
  EXPECT_EQ(viewer.picked(), 27u);
  // Picking 27 again changes neither pick nor scroll, so nothing redraws.
  EXPECT_EQ(viewer.click(cell.x + 5, cell.y + 5), ViewerChange::kNone);
  // 799 lies within the scroll bar at the right edge.
  EXPECT_EQ(viewer.click(799, 599), ViewerChange::kNone) << "no entry there";
  EXPECT_EQ(viewer.key(kViewerEnter), ViewerChange::kRedraw);
  EXPECT_EQ(viewer.click(0, 0), ViewerChange::kRedraw);
  EXPECT_FALSE(viewer.showingPicture());
  EXPECT_EQ(viewer.picked(), 27u);
  SheetViewer empty(0, 640, 480);
  // With no entries only Escape answers.
  EXPECT_EQ(empty.key(kViewerEnter), ViewerChange::kNone);
  EXPECT_EQ(empty.wheel(-1), ViewerChange::kNone);
  EXPECT_EQ(empty.key(kViewerEscape), ViewerChange::kQuit);
}

TEST(SheetViewer, PicturesAreCentred) {
  Pixels dot;
  dot.width = 2;
  dot.height = 1;
  dot.data = {7, 8};
  // Worked: left = (4 - 2) / 2 = 1 and top = (3 - 1) / 2 = 1, so 7 and 8 land at indices 5 and 6
  // of the 4-wide picture, the rest black.
  const Pixels shown = centred(dot, 4, 3);
  EXPECT_EQ(shown.data,
            (std::vector<uint32_t>{0, 0, 0, 0, 0, 7, 8, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace scrpack
