// The window's recap of a run's problem lines. In a long run they scroll
// off the grid long before the held pause; the recap shows them all again
// on the last screen, above the line that asks for a key, as far as they
// fit, then how many more there were. It is the window's own addition: the
// console and redirected output never get it.
#ifndef SCRPACK_STATUS_PROBLEM_RECAP_H_
#define SCRPACK_STATUS_PROBLEM_RECAP_H_

#include <cstddef>
#include <string>
#include <vector>

namespace scrpack {

extern const char kRecapHeading[];  // "Problems in this run:"

// Rows taken on a grid |columns| wide by |line| printed as a status line
// from column 0 by the text rules: its wraps and its own line feeds, and
// the row that its CR LF leaves.
int rowsOfStatusLine(const std::string& line, int columns);

// "and N more problem lines", for the lines a recap leaves out.
std::string recapMoreLine(size_t count);

class ProblemRecap {
 public:
  // The most lines kept: more than any grid has rows. Later lines are only
  // counted, so a run's memory does not grow with its problems.
  static constexpr size_t kKeptLines = 256;

  void add(const std::string& line);
  size_t count() const { return count_; }

  // The lines to print, in order, in |rows| rows of a grid |columns| wide:
  // the heading, the problem lines in the order they came as far as they
  // fit, and, when some do not, recapMoreLine() for the rest. A problem
  // line longer than a row is shortened to one, keeping its start and its
  // end (where its phrase is) around "...". Empty without problems or
  // without room for the heading and one more line. |shown|, when given,
  // gets how many problem lines follow the heading.
  std::vector<std::string> fit(int columns, int rows,
                               size_t* shown = nullptr) const;

 private:
  std::vector<std::string> kept_;
  size_t count_ = 0;
};

}  // namespace scrpack

#endif  // SCRPACK_STATUS_PROBLEM_RECAP_H_
