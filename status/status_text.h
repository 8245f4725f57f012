// The status window's text grid: 8 x 8 code page 437 glyphs, white on
// black, on a grid that covers the frame exactly. Problem lines may be set
// apart in yellow, the text mode palette's colour 14.
//
// A print, or a status line's two, holds the window lock from beginning to
// end, so the window thread shows every status line whole, never in part.
//
// A print changes only the grid's characters; paint() draws the changed
// cells into the frame and marks their pixel rows, and the window thread
// calls it just before each refresh. Lines that scroll away between two
// refreshes are never drawn, yet every refresh shows exactly what drawing
// each print at once would have left in the frame.
#ifndef SCRPACK_STATUS_STATUS_TEXT_H_
#define SCRPACK_STATUS_STATUS_TEXT_H_

#include <mutex>
#include <vector>

#include "status/text_rules.h"
#include "window/frame.h"

namespace scrpack {

constexpr uint32_t kTextForeground = kOpaqueWhite;
constexpr uint32_t kTextBackground = kOpaqueBlack;
constexpr uint32_t kProblemForeground = 0xFFFFFF55u;

class StatusText : public TextSurface {
 public:
  // |windowLock| guards |frame| and this grid.
  StatusText(Frame& frame, std::mutex& windowLock);

  int columns() const override { return columns_; }
  int rows() const override { return rows_; }
  void writePiece(const unsigned char* bytes, int count) override;
  void scrollUp(int count) override;

  // Whether the pieces written from now on are drawn in
  // kProblemForeground rather than kTextForeground. Call it from the
  // thread that prints.
  void setProblemColour(bool on) { problemColour_ = on; }

  // Brings the frame up to date with the grid: the scrolls since the last
  // paint, then every cell written since, marking the pixel rows that
  // changed. Call it with the window lock held.
  void paint();

 protected:
  // Makes the prints with the window lock held.
  void runPrints(const Prints& prints) override;

 private:
  // Grid rows are kept in a ring like the frame's; these give row |row|
  // counted from the top.
  unsigned char* cells(int row);
  unsigned char* cellColours(int row);
  unsigned char* dirtyCells(int row);
  size_t ringRow(int row) const;
  // Draws the row's cells written since the last paint, and clears their
  // marks.
  void drawDirtyCells(int row);

  Frame& frame_;
  std::mutex& windowLock_;
  const int columns_;
  const int rows_;
  // All guarded by windowLock_.
  std::vector<unsigned char> cells_;      // the character in each cell
  std::vector<unsigned char> colours_;    // per cell: 1 for a problem's
  std::vector<unsigned char> dirty_;      // per cell: written since the paint
  std::vector<unsigned char> dirtyRows_;  // per row: some cell is dirty
  int origin_ = 0;                        // the ring row shown on top
  int pendingScroll_ = 0;       // grid rows the frame has still to scroll
  bool problemColour_ = false;  // the printing thread's own
};

}  // namespace scrpack

#endif  // SCRPACK_STATUS_STATUS_TEXT_H_
