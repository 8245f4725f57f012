#include "status/problem_recap.h"

#include <algorithm>
#include <climits>

#include "status/text_rules.h"

namespace scrpack {
namespace {

constexpr char kCut[] = "...";
constexpr size_t kCutSize = sizeof kCut - 1;
constexpr unsigned char kBel = 0x07;

// A surface that only moves the cursor: deep enough never to scroll.
class CountingSurface : public TextSurface {
 public:
  explicit CountingSurface(int columns) : columns_(columns) {}
  int columns() const override { return columns_; }
  int rows() const override { return INT_MAX / 2; }
  void writePiece(const unsigned char*, int) override {}
  void scrollUp(int) override {}

 private:
  const int columns_;
};

// The line as the recap shows it: its status line sounded its bells
// already, and a line longer than a row keeps its start and its end.
std::string recapLine(std::string line, int columns) {
  line.erase(std::remove(line.begin(), line.end(), static_cast<char>(kBel)),
             line.end());
  // One cell short of the row: a full row would wrap into an empty one.
  const size_t room = static_cast<size_t>(std::max(0, columns - 1));
  if (line.size() <= room || room < kCutSize + 2) return line;
  const size_t keep = room - kCutSize;
  const size_t head = keep / 3;
  const size_t tail = keep - head;
  return line.substr(0, head) + kCut + line.substr(line.size() - tail);
}

}  // namespace

const char kRecapHeading[] = "Problems in this run:";

int rowsOfStatusLine(const std::string& line, int columns) {
  CountingSurface surface(std::max(1, columns));
  printTextThenLineEnd(surface,
                       reinterpret_cast<const unsigned char*>(line.data()),
                       line.size(), [] {});
  return surface.cursor().row;
}

std::string recapMoreLine(size_t count) {
  return "and " + std::to_string(count) + " more problem line" +
         (count == 1 ? "" : "s");
}

void ProblemRecap::add(const std::string& line) {
  if (kept_.size() < kKeptLines) kept_.push_back(line);
  ++count_;
}

std::vector<std::string> ProblemRecap::fit(int columns, int rows,
                                           size_t* shownLines) const {
  std::vector<std::string> out;
  if (shownLines) *shownLines = 0;
  if (count_ == 0) return out;
  int left = rows - rowsOfStatusLine(kRecapHeading, columns);
  std::vector<std::string> lines;
  std::vector<int> lineRows;
  int allRows = 0;
  for (const std::string& kept : kept_) {
    lines.push_back(recapLine(kept, columns));
    lineRows.push_back(rowsOfStatusLine(lines.back(), columns));
    allRows += lineRows.back();
  }
  size_t shown = lines.size();
  if (kept_.size() < count_ || allRows > left) {
    // Room for the line that counts the rest, at its longest.
    left -= rowsOfStatusLine(recapMoreLine(count_), columns);
    shown = 0;
    while (shown < lines.size() && lineRows[shown] <= left) {
      left -= lineRows[shown];
      ++shown;
    }
  }
  if (left < 0) return out;
  if (shownLines) *shownLines = shown;
  out.push_back(kRecapHeading);
  out.insert(out.end(), lines.begin(),
             lines.begin() + static_cast<long>(shown));
  if (shown < count_) out.push_back(recapMoreLine(count_ - shown));
  return out;
}

}  // namespace scrpack
