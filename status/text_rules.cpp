#include "status/text_rules.h"

#include <algorithm>
#include <string>

namespace scrpack {
namespace {

constexpr unsigned char kBel = 0x07;
constexpr unsigned char kBs = 0x08;
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
constexpr int kTabStop = 8;

// The bytes that printText() acts on rather than shows.
bool isControl(unsigned char byte) {
  constexpr unsigned kControls =
      1u << kBel | 1u << kBs | 1u << kTab | 1u << kLf | 1u << kCr;
  return byte <= kCr && ((kControls >> byte) & 1u) != 0;
}

// The state of one print in progress.
class Printer {
 public:
  Printer(TextSurface& surface, TextCursor& cursor)
      : surface_(surface),
        columns_(std::max(1, surface.columns())),
        rows_(std::max(1, surface.rows())),
        cursor_(cursor) {}

  void takePendingWrap() {
    if (!cursor_.pendingWrap) return;
    cursor_.pendingWrap = false;
    cursor_.column = 0;
    ++cursor_.row;
    scrollExcess();
  }

  void put(const unsigned char* bytes, size_t count) {
    run_.append(reinterpret_cast<const char*>(bytes), count);
  }

  void tab() {
    // The column where the bytes collected so far leave the cursor, with
    // the same wrap at the right edge as writing.
    const int column = surface_.multiByte()
                           ? columnAfterRun()
                           : static_cast<int>((cursor_.column + run_.size()) %
                                              static_cast<size_t>(columns_));
    run_.append(static_cast<size_t>(kTabStop - column % kTabStop), ' ');
  }

  void backspace() {
    flush();
    if (cursor_.column > 0) --cursor_.column;
    controlSinceFlush_ = true;
  }

  void lineFeed() {
    flush();
    cursor_.column = 0;
    ++cursor_.row;
    controlSinceFlush_ = true;
  }

  void carriageReturn() {
    flush();
    cursor_.column = 0;
    controlSinceFlush_ = true;
  }

  void finish() {
    if (!run_.empty()) {
      flush();
    } else if (controlSinceFlush_) {
      scrollExcess();
    }
    if (cursor_.column == 0 && cursor_.row == rows_) {
      // Just past the last cell: wrap only when something follows.
      cursor_.pendingWrap = true;
      cursor_.column = columns_ - 1;
      cursor_.row = rows_ - 1;
    } else {
      scrollExcess();
    }
  }

 private:
  void scrollExcess() {
    if (cursor_.row > rows_ - 1) {
      surface_.scrollUp(cursor_.row - (rows_ - 1));
      cursor_.row = rows_ - 1;
    }
  }

  void flush() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(run_.data());
    size_t done = 0;
    while (done < run_.size()) {
      scrollExcess();
      const int room = columns_ - cursor_.column;
      size_t piece;
      int cells;
      if (surface_.multiByte()) {
        piece = fitting(bytes + done, run_.size() - done, room, &cells);
        if (piece == 0) {
          // A wide character at the last cell goes to the next row whole.
          cursor_.column = 0;
          ++cursor_.row;
          continue;
        }
      } else {
        piece = std::min(run_.size() - done, static_cast<size_t>(room));
        cells = static_cast<int>(piece);
      }
      surface_.writePiece(bytes + done, static_cast<int>(piece));
      done += piece;
      cursor_.column += cells;
      if (cursor_.column >= columns_) {
        cursor_.column = 0;
        ++cursor_.row;
      }
    }
    run_.clear();
    controlSinceFlush_ = false;
  }

  // The bytes of the whole characters from |bytes| that fit in |room|
  // cells, and in |cells| the cells they take. Only a wide character in a
  // row of one cell goes in although it does not fit: nothing else would.
  size_t fitting(const unsigned char* bytes, size_t size, int room,
                 int* cells) const {
    size_t taken = 0;
    *cells = 0;
    while (taken < size && *cells < room) {
      int width;
      const size_t n = surface_.character(bytes + taken, size - taken, &width);
      if (*cells + width > room && !(columns_ == 1 && taken == 0)) break;
      taken += n;
      *cells += std::min(width, room);
    }
    return taken;
  }

  // Where the run leaves the cursor's column once written, wraps included.
  int columnAfterRun() const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(run_.data());
    int column = cursor_.column;
    size_t done = 0;
    while (done < run_.size()) {
      int cells;
      done +=
          fitting(bytes + done, run_.size() - done, columns_ - column, &cells);
      column += cells;
      if (cells == 0 || column >= columns_) column = 0;
    }
    return column;
  }

  TextSurface& surface_;
  const int columns_;
  const int rows_;
  TextCursor& cursor_;
  std::string run_;
  bool controlSinceFlush_ = false;
};

// The text rules of one print, inside the surface's runPrints().
void makePrint(TextSurface& surface, TextCursor& cursor,
               const unsigned char* bytes, size_t size,
               const BellFunction& bell) {
  Printer printer(surface, cursor);
  printer.takePendingWrap();
  // One tone per print however many BEL bytes it holds: a name of bells
  // must not hold the run for a quarter second each.
  bool rung = false;
  for (size_t i = 0; i < size; ++i) {
    if (!isControl(bytes[i])) {
      size_t end = i + 1;
      while (end < size && !isControl(bytes[end])) ++end;
      printer.put(bytes + i, end - i);
      i = end - 1;
      continue;
    }
    switch (bytes[i]) {
      case kBel:
        if (bell && !rung) bell();
        rung = true;
        break;
      case kBs:
        printer.backspace();
        break;
      case kTab:
        printer.tab();
        break;
      case kLf:
        printer.lineFeed();
        break;
      case kCr:
        printer.carriageReturn();
        break;
      default:
        break;
    }
  }
  printer.finish();
}

}  // namespace

void printText(TextSurface& surface, const unsigned char* bytes, size_t size,
               const BellFunction& bell) {
  if (size == 0) return;
  auto prints = [&] { makePrint(surface, surface.cursor_, bytes, size, bell); };
  surface.runPrints(TextSurface::Prints(prints));
}

void printTextThenLineEnd(TextSurface& surface, const unsigned char* text,
                          size_t size, const BellFunction& bell) {
  auto prints = [&] {
    if (size > 0) makePrint(surface, surface.cursor_, text, size, bell);
    makePrint(surface, surface.cursor_, kLineEnd, sizeof kLineEnd, bell);
  };
  surface.runPrints(TextSurface::Prints(prints));
}

}  // namespace scrpack
