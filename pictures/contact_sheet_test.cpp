/*
 * Checks the contact sheet's layout arithmetic, how labels and reasons are cut into lines, how
 * UTF-8 names map to font glyphs, and that drawSheet places thumbnails, labels and problem boxes
 * where the layout says. The pixel checks read glyphs through glyphRows, so they follow the font
 * rather than fixed bitmaps.
 */
#include "pictures/contact_sheet.h"

#include <gtest/gtest.h>

#include "window/font.h"

namespace scrpack {
namespace {

// A single-colour picture, so the drawing test can find a thumbnail's edges by its colour alone.
Pixels plain(int width, int height, uint32_t colour) {
  Pixels p;
  p.width = width;
  p.height = height;
  p.data.assign(static_cast<size_t>(width * height), colour);
  return p;
}

// True when the glyphs of |text| are drawn at (x, y) in |colour| over the
// sheet's background.
bool textAt(const Pixels& sheet, int x, int y, const std::string& text,
            uint32_t colour) {
  // Each glyph is compared cell by cell: bit b of row r is column b from the left, and every unset
  // pixel must still be background, so stray drawing over the text also fails.
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char* rows = glyphRows(static_cast<unsigned char>(text[i]));
    for (int r = 0; r < kGlyphHeight; ++r) {
      for (int b = 0; b < kGlyphWidth; ++b) {
        const bool set = rows[r] & (1u << b);
        const uint32_t p =
            sheet.at(x + static_cast<int>(i) * kGlyphWidth + b, y + r);
        if (p != (set ? colour : kSheetBackground)) return false;
      }
    }
  }
  return true;
}

// Thirteen entries in rows of six make three rows; only whole rows count, so 5 drawn gives 0 and
// 11 gives one row, while 13 finishes the partial last row and counts the full height.
TEST(ContactSheet, RowsAreDrawnOnceTheirRowOfCellsIs) {
  const SheetLayout sheet(13);
  const int cell = sheet.cell(6).y;  // the height of a row of cells
  const struct {
    size_t drawn;
    int rows;
  } cases[] = {{0, 0},
               {5, 0},
               {6, cell},
               {11, cell},
               {12, 2 * cell},
               {13, sheet.height()},
               {20, sheet.height()}};
  for (const auto& c : cases)
    EXPECT_EQ(sheet.rowsDrawn(c.drawn), c.rows) << c.drawn;
  // An empty sheet is finished at once; four entries fill one partial row, done only at the
  // fourth.
  EXPECT_EQ(SheetLayout(0).rowsDrawn(0), SheetLayout(0).height());
  EXPECT_EQ(SheetLayout(4).rowsDrawn(3), 0);
  EXPECT_EQ(SheetLayout(4).rowsDrawn(4), SheetLayout(4).height());
}

// Thirty-one entries in six columns take six rows, the last holding only entry 30 in column 0.
TEST(ContactSheet, LayoutRowsOfSixInSlotOrder) {
  const SheetLayout one(1);
  EXPECT_EQ(one.columns(), 1);
  const SheetLayout full(31);
  EXPECT_EQ(full.columns(), 6);
  EXPECT_EQ(full.height(), 6 * full.cell(0).height);
  const Rect seventh = full.cell(6);
  EXPECT_EQ(seventh.x, 0);
  EXPECT_EQ(seventh.y, full.cell(0).height);
  EXPECT_EQ(full.indexAt(seventh.x + 3, seventh.y + 3), 6);
  EXPECT_EQ(full.indexAt(full.cell(5).x + 1, 1), 5);
  // Column 1 of the last row lies inside the sheet but past entry 30, so no entry holds it.
  EXPECT_EQ(full.indexAt(full.cell(1).x, full.height() - 1), -1)
      << "past the last entry";
  EXPECT_EQ(full.indexAt(-1, 0), -1);
}

TEST(ContactSheet, TextIsCutIntoLinesAtSpacesWherePossible) {
  // "(Premature" is exactly ten bytes and fits on its own line; with no space in "abcdefghijkl",
  // it is cut every five bytes and the third line is dropped.
  EXPECT_EQ(
      wrapText("damaged picture (Premature end)", 10, 5),
      (std::vector<std::string>{"damaged", "picture", "(Premature", "end)"}));
  EXPECT_EQ(wrapText("abcdefghijkl", 5, 2),
            (std::vector<std::string>{"abcde", "fghij"}));
  // The label "31 " plus 39 bytes fills the 24 columns (192 / 8) with 21 of them, leaving 18 for
  // the second line.
  EXPECT_EQ(labelLines(31, std::string(39, 'n')),
            (std::vector<std::string>{"31 " + std::string(21, 'n'),
                                      std::string(18, 'n')}));
}

TEST(ContactSheet, Utf8NamesShowOneGlyphPerCharacter) {
  struct Case {
    const char* name;
    const char* glyphs;
  };
  // The last two byte cases fall back to each byte's own glyph: a lone 0xE9 is not UTF-8, and 0xFF
  // cannot appear in UTF-8 even after a valid é.
  const Case cases[] = {
      {"caf\xC3\xA9.jpg", "caf\x82.jpg"},  // é
      {"Stra\xC3\x9F"
       "e \xC2\xA3",
       "Stra\xE1"
       "e \x9C"},                                        // ß, £
      {"\xCE\xA9\xCE\xB1", "\xEA\xE0"},                  // Greek Ω, α
      {"\xE6\x97\xA5\xE6\x9C\xAC.jpg", "\xFE\xFE.jpg"},  // not in the font
      {"caf\xE9.jpg", "caf\xE9.jpg"},  // no UTF-8: the byte's own glyph
      {"\xC3\xA9\xFF", "\xC3\xA9\xFF"},
      {"plain.jpg", "plain.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(nameGlyphs(c.name), c.glyphs) << c.name;
  // Lines are cut by characters, not bytes.
  const std::string e = "\xC3\xA9";
  // Thirty two-byte characters make 60 bytes but 30 glyphs: 22 fit after "1 " and 8 follow.
  std::string name;
  for (int i = 0; i < 30; ++i) name += e;
  EXPECT_EQ(labelLines(1, name),
            (std::vector<std::string>{"1 " + std::string(22, '\x82'),
                                      std::string(8, '\x82')}));
}

TEST(ContactSheet, ThumbnailsCentredLabelsInTheFontProblemsMarked) {
  std::vector<SheetEntry> entries(2);
  entries[0].slot = 1;
  entries[0].name = "red.jpg";
  entries[0].thumbnail = plain(100, 50, 0xFF0000);
  entries[1].slot = 2;
  entries[1].name = "caf\xC3\xA9.jpg";
  entries[1].problem = "not a JPEG picture";
  const Pixels sheet = drawSheet(entries);
  const SheetLayout layout(2);
  ASSERT_EQ(sheet.width, layout.width());
  const Rect box = layout.thumbBox(0);
  const int cx = box.x + box.width / 2;
  const int cy = box.y + box.height / 2;
  EXPECT_EQ(sheet.at(cx, cy), 0xFF0000u);
  // The 100 x 50 thumbnail reaches 49 pixels left of centre and 24 above it, but not 51 left.
  EXPECT_EQ(sheet.at(cx - 49, cy - 24), 0xFF0000u);
  EXPECT_EQ(sheet.at(cx - 51, cy), kSheetBackground) << "centred, not filled";
  int x = 0;
  int y = 0;
  layout.textOrigin(0, 0, &x, &y);
  EXPECT_TRUE(textAt(sheet, x, y, "1 red.jpg", kSheetText));
  layout.textOrigin(1, 0, &x, &y);
  // The label of a UTF-8 name, pixel for pixel that of its code page 437
  // glyphs.
  EXPECT_TRUE(textAt(sheet, x, y, "2 caf\x82.jpg", kSheetText));
  const Rect marked = layout.thumbBox(1);
  // The problem box's corner carries the edge colour and a point near its lower middle the fill.
  EXPECT_EQ(sheet.at(marked.x, marked.y), kProblemEdge);
  EXPECT_EQ(sheet.at(marked.x + marked.width / 2, marked.y + marked.height - 8),
            kProblemFill);
}

}  // namespace
}  // namespace scrpack
