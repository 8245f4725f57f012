/*
 * Tests SheetView's layout and drawView: a fullSize window must match SheetLayout exactly, smaller
 * ones trade columns and box size before scrolling, keepInSight, indexAt and the rows in sight
 * must agree at any scroll, and windows far below minimumSize must still draw. The scroll lives in
 * the view, so what cell() answers depends on earlier keepInSight or scrollTo calls.
 */
#include "pictures/sheet_view.h"

#include <gtest/gtest.h>

namespace scrpack {
namespace {

TEST(SheetView, AtFullSizeTheCellsAreTheSheetFilesOwn) {
  // One entry, one full row of six, a row and one more, and many rows.
  for (size_t count : {1u, 6u, 7u, 31u}) {
    int width = 0, height = 0;
    SheetView::fullSize(count, &width, &height);
    const SheetView view(count, width, height);
    const SheetLayout layout(count);
    EXPECT_FALSE(view.scrolls()) << count;
    for (size_t i = 0; i < count; ++i) {
      const Rect a = view.cell(i), b = layout.cell(i);
      const Rect c = view.thumbBox(i), d = layout.thumbBox(i);
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width &&
                  a.height == b.height)
          << count << " cell " << i;
      EXPECT_TRUE(c.x == d.x && c.y == d.y && c.width == d.width &&
                  c.height == d.height)
          << count << " box " << i;
      int x0, y0, x1, y1;
      view.textOrigin(i, 1, &x0, &y0);
      layout.textOrigin(i, 1, &x1, &y1);
      EXPECT_TRUE(x0 == x1 && y0 == y1) << count << " text " << i;
    }
    EXPECT_EQ(view.textColumns(),
              static_cast<size_t>(SheetLayout::kTextColumns));
  }
}

TEST(SheetView, FewerColumnsThenSmallerCellsThenScrolling) {
  struct Case {
    size_t count;
    int width, height;
    int thumbWidth, columns;
    bool scrolls;
  };
  // Worked: 31 entries need 6 rows in 6 columns and 4 rows in 8; in 5 columns of the smallest box
  // they need 7, too many for 600 pixels.
  const Case cases[] = {
      {3, 1400, 900, 192, 3, false},    // room to spare: full size
      {31, 1248, 1024, 168, 6, false},  // shrunk until six rows fit
      {31, 1300, 600, 144, 8, false},   // more columns of smaller cells
      {31, 800, 600, 128, 5, true},     // they do not: the sheet scrolls
      {31, 300, 1000, 128, 2, true},
      {4, 220, 800, 192, 1, false},  // one column of full cells
      {0, 640, 480, 192, 1, false},
  };
  for (const Case& c : cases) {
    const SheetView view(c.count, c.width, c.height);
    EXPECT_EQ(view.thumbWidth(), c.thumbWidth) << c.count << " " << c.width;
    EXPECT_EQ(view.columns(), c.columns) << c.count << " " << c.width;
    EXPECT_EQ(view.scrolls(), c.scrolls) << c.count << " " << c.width;
    EXPECT_GE(view.textColumns(), 16u);
  }
}

TEST(SheetView, EveryCellCanBeBroughtWhollyIntoSight) {
  int minWidth = 0, minHeight = 0;
  SheetView::minimumSize(&minWidth, &minHeight);
  // At minimumSize the window holds one smallest cell and no more, so keepInSight must place it
  // exactly.
  const int sizes[][2] = {{800, 600}, {1280, 1024},          {900, 600},
                          {640, 300}, {minWidth, minHeight}, {1919, 1079}};
  for (const auto& size : sizes) {
    SheetView view(45, size[0], size[1]);
    for (size_t i = 0; i < 45; ++i) {
      view.keepInSight(i);
      const Rect c = view.cell(i);
      ASSERT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.width <= size[0] &&
                  c.y + c.height <= size[1])
          << size[0] << "x" << size[1] << " cell " << i;
      EXPECT_EQ(view.indexAt(c.x + c.width / 2, c.y + c.height / 2),
                static_cast<int>(i));
      const int row = static_cast<int>(i) / view.columns();
      EXPECT_TRUE(row >= view.firstRowInSight() &&
                  row <= view.lastRowInSight());
    }
  }
}

TEST(SheetView, ScrollsWithinTheSheetAndItsBarFollows) {
  SheetView view(31, 800, 600);
  ASSERT_TRUE(view.scrolls());
  EXPECT_EQ(view.scrollThumb().y, 0);
  EXPECT_EQ(view.scrollThumb().x, 800 - SheetView::kScrollBarWidth);
  // scrollTo clamps: below 0 gives 0, and far past the end gives the top at which the last row
  // ends on the window's bottom.
  view.scrollTo(-50);
  EXPECT_EQ(view.top(), 0);
  view.scrollTo(1 << 20);
  EXPECT_EQ(view.top(), view.rows() * view.cellHeight() - 600);
  EXPECT_EQ(view.scrollThumb().y + view.scrollThumb().height, 600);
  // x = 798 lies within the bar; y = 600 is one pixel past the window's last row.
  EXPECT_EQ(view.indexAt(800 - 2, 10), -1) << "the bar picks nothing";
  EXPECT_EQ(view.indexAt(10, 600), -1) << "below the window";
  // Scrolled, a click finds the entry drawn under it.
  const Rect last = view.cell(30);
  // cell() gives window places at the current scroll, so this checks that indexAt takes the scroll
  // back into account.
  EXPECT_EQ(view.indexAt(last.x + 5, last.y + 5), 30);
}

TEST(SheetView, WindowsBelowTheLeastSizeAreSurvived) {
  // A window system without a manager gives any size it is asked for.
  std::vector<SheetEntry> entries(5);
  // All four are below minimumSize, down to no pixels at all; top must still clamp at 0, and for 0
  // x 0 the picture is empty.
  for (const auto& size : {std::make_pair(1, 1), std::make_pair(50, 40),
                           std::make_pair(0, 0), std::make_pair(2000, 3)}) {
    SheetView view(entries.size(), size.first, size.second);
    view.keepInSight(4);
    EXPECT_GE(view.top(), 0);
    EXPECT_LE(view.firstRowInSight(), view.lastRowInSight());
    ViewThumbnails thumbnails;
    const Pixels out = drawView(view, entries, 4, &thumbnails);
    EXPECT_EQ(out.data.size(), static_cast<size_t>(view.width()) *
                                   static_cast<size_t>(view.height()));
  }
}

TEST(SheetView, DrawsTheCellsInSightThePickAndTheBar) {
  std::vector<SheetEntry> entries(31);
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].slot = static_cast<int>(i);
    entries[i].name = "n";
    entries[i].thumbnail.width = kThumbWidth;
    entries[i].thumbnail.height = kThumbHeight;
    // Each thumbnail is one solid colour, i * 0x000100, so entry 29 draws as 0x001D00 however it
    // is shrunk.
    entries[i].thumbnail.data.assign(kThumbWidth * kThumbHeight,
                                     0x000100u * static_cast<uint32_t>(i));
  }
  entries[3].problem = "no picture";
  SheetView view(entries.size(), 800, 600);
  // In 5 columns entry 30 is alone in row 6, the last; keepInSight scrolls there, and row 5 with
  // entry 29 stays in sight.
  view.keepInSight(30);
  ViewThumbnails thumbnails;
  const Pixels out = drawView(view, entries, 30, &thumbnails);
  ASSERT_EQ(out.width, 800);
  ASSERT_EQ(out.height, 600);
  const Rect box = view.thumbBox(29);
  EXPECT_EQ(out.at(box.x + box.width / 2, box.y + box.height / 2), 0x001D00u)
      << "a thumbnail shrunk into its smaller box";
  EXPECT_EQ(out.at(box.x + 1, box.y + 1), 0x001D00u) << "filling it";
  const Rect picked = view.cell(30);
  EXPECT_EQ(out.at(picked.x + 1, picked.y + picked.height / 2), kPickedEdge);
  // An unpicked cell's left edge stays background: only the pick gets the edge.
  EXPECT_EQ(out.at(view.cell(29).x + 1, view.cell(29).y + 20),
            kSheetBackground);
  const Rect bar = view.scrollThumb();
  EXPECT_EQ(out.at(bar.x + 2, bar.y + bar.height / 2), kScrollThumb);
  // At the end of the scroll the thumb sits at the bottom, so the track shows above it.
  EXPECT_EQ(out.at(bar.x + 2, bar.y - 2), kScrollTrack);
  // Scrolled back to the top, the problem box shows in its place.
  view.scrollTo(0);
  const Pixels top = drawView(view, entries, 30, &thumbnails);
  EXPECT_EQ(top.at(view.thumbBox(3).x, view.thumbBox(3).y), kProblemEdge);
  // The label in the 8 x 8 font, beneath each box.
  int x = 0, y = 0;
  view.textOrigin(0, 0, &x, &y);
  bool white = false;
  for (int dy = 0; dy < 8; ++dy) {
    for (int dx = 0; dx < 24; ++dx)
      white |= top.at(x + dx, y + dy) == kSheetText;
  }
  EXPECT_TRUE(white);
}

}  // namespace
}  // namespace scrpack
