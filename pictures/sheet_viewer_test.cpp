#include "pictures/sheet_viewer.h"

#include <gtest/gtest.h>

namespace scrpack {
namespace {

TEST(SheetViewer, ArrowsPickEnterShowsEscapeGoesBackThenEnds) {
  const SheetLayout layout(8);  // a row of six, then two
  SheetViewer viewer(layout);
  struct Step {
    uint32_t key;
    ViewerChange change;
    size_t picked;
    bool showing;
  };
  const Step steps[] = {
      {kViewerLeft, ViewerChange::kNone, 0, false},  // at the first already
      {kViewerRight, ViewerChange::kRedraw, 1, false},
      {kViewerDown, ViewerChange::kRedraw, 7, false},
      {kViewerDown, ViewerChange::kNone, 7, false},   // no row below
      {kViewerRight, ViewerChange::kNone, 7, false},  // the last one
      {kViewerUp, ViewerChange::kRedraw, 1, false},
      {kViewerUp, ViewerChange::kNone, 1, false},
      {'x', ViewerChange::kNone, 1, false},
      {kViewerEnter, ViewerChange::kRedraw, 1, true},
      {kViewerRight, ViewerChange::kNone, 1, true},  // no picking here
      {kViewerEscape, ViewerChange::kRedraw, 1, false},
      {kViewerEscape, ViewerChange::kQuit, 1, false},
  };
  int n = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(viewer.key(s.key), s.change) << "step " << n;
    EXPECT_EQ(viewer.picked(), s.picked) << "step " << n;
    EXPECT_EQ(viewer.showingPicture(), s.showing) << "step " << n;
    ++n;
  }
}

TEST(SheetViewer, ClicksPickCellsAndLeaveAPicture) {
  const SheetLayout layout(8);
  SheetViewer viewer(layout);
  const Rect seventh = layout.cell(6);
  EXPECT_EQ(viewer.click(seventh.x + 5, seventh.y + 5), ViewerChange::kRedraw);
  EXPECT_EQ(viewer.picked(), 6u);
  EXPECT_EQ(viewer.click(layout.width() - 1, layout.height() - 1),
            ViewerChange::kNone)
      << "no entry there";
  EXPECT_EQ(viewer.key(kViewerEnter), ViewerChange::kRedraw);
  EXPECT_EQ(viewer.click(0, 0), ViewerChange::kRedraw);
  EXPECT_FALSE(viewer.showingPicture());
  EXPECT_EQ(viewer.picked(), 6u);
  SheetViewer empty{SheetLayout(0)};
  EXPECT_EQ(empty.key(kViewerEnter), ViewerChange::kNone);
  EXPECT_EQ(empty.key(kViewerEscape), ViewerChange::kQuit);
}

TEST(SheetViewer, PickedCellIsEdgedAndPicturesCentred) {
  const SheetLayout layout(2);
  Pixels sheet;
  sheet.width = layout.width();
  sheet.height = layout.height();
  sheet.data.assign(static_cast<size_t>(sheet.width * sheet.height), 1);
  const Pixels picked = pickedSheet(sheet, layout, 1);
  const Rect c = layout.cell(1);
  EXPECT_EQ(picked.at(c.x, c.y + 20), kPickedEdge);
  EXPECT_EQ(picked.at(c.x + 20, c.y + 20), 1u);
  EXPECT_EQ(picked.at(layout.cell(0).x, 20), 1u);

  Pixels dot;
  dot.width = 2;
  dot.height = 1;
  dot.data = {7, 8};
  const Pixels shown = centred(dot, 4, 3);
  EXPECT_EQ(shown.data,
            (std::vector<uint32_t>{0, 0, 0, 0, 0, 7, 8, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace scrpack
