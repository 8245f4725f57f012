#include "status/problem_recap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scrpack {
namespace {

constexpr int kColumns = 80;
// A 60-row grid less the line that asks for a key and the empty row under
// it.
constexpr int kRows = 58;

std::string problem(int i) {
  return "n" + std::to_string(i) + ": not found; packed with size 0";
}

ProblemRecap recapOf(int count) {
  ProblemRecap recap;
  for (int i = 1; i <= count; ++i) recap.add(problem(i));
  return recap;
}

std::vector<std::string> expected(int shown, int more) {
  std::vector<std::string> lines = {kRecapHeading};
  for (int i = 1; i <= shown; ++i) lines.push_back(problem(i));
  if (more > 0) lines.push_back(recapMoreLine(static_cast<size_t>(more)));
  return lines;
}

TEST(StatusLineRows, WrapsAndLineFeedsAsTheGridDoes) {
  struct Case {
    std::string line;
    int rows;
  };
  const Case cases[] = {
      {"", 1},
      {std::string(79, 'x'), 1},
      // A full row wraps, and its CR LF leaves an empty row under it.
      {std::string(80, 'x'), 2},
      {std::string(81, 'x'), 2},
      {std::string(160, 'x'), 3},
      {std::string(72, 'x') + "\tq", 2},
      {"a\rb", 1},
      {"a\nb", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rowsOfStatusLine(c.line, kColumns), c.rows) << c.line.size();
  }
}

TEST(ProblemRecap, EveryLineThatFitsThenHowManyMore) {
  struct Case {
    int problems;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, {}},
      {1, expected(1, 0)},
      {3, expected(3, 0)},
      // The heading and 57 lines fill the 58 rows.
      {57, expected(57, 0)},
      // One more: the last row counts what is left out.
      {58, expected(56, 2)},
      {100, expected(56, 44)},
      // Past the lines kept, the rest is still counted.
      {100000, expected(56, 100000 - 56)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recapOf(c.problems).fit(kColumns, kRows), c.lines) << c.problems;
  }
  EXPECT_EQ(recapMoreLine(1), "and 1 more problem line");
  EXPECT_EQ(recapMoreLine(44), "and 44 more problem lines");
}

TEST(ProblemRecap, TooFewRowsShowNothing) {
  const ProblemRecap recap = recapOf(5);
  EXPECT_EQ(recap.fit(kColumns, 1), std::vector<std::string>());
  EXPECT_EQ(recap.fit(kColumns, 2),
            (std::vector<std::string>{kRecapHeading, recapMoreLine(5)}));
}

TEST(ProblemRecap, ALineLongerThanARowKeepsItsStartAndItsPhrase) {
  const std::string name = "Start" + std::string(300, 'x') + "End.jpg";
  const std::string phrase = ": not found; packed with size 0";
  ProblemRecap recap;
  recap.add(name + phrase);
  recap.add("bell\a.jpg" + phrase);
  recap.add(std::string(79, 'y'));
  const std::vector<std::string> lines = recap.fit(kColumns, kRows);
  ASSERT_EQ(lines.size(), 4u);
  const std::string& cut = lines[1];
  EXPECT_EQ(cut.size(), 79u);
  EXPECT_EQ(cut.rfind("Startxx", 0), 0u) << cut;
  EXPECT_NE(cut.find("..."), std::string::npos) << cut;
  EXPECT_EQ(cut.substr(cut.size() - phrase.size() - 7), "End.jpg" + phrase);
  EXPECT_EQ(rowsOfStatusLine(cut, kColumns), 1);
  // Its status line rang the bell already.
  EXPECT_EQ(lines[2], "bell.jpg" + phrase);
  EXPECT_EQ(lines[3], std::string(79, 'y'));
}

// A line that the text rules spread over rows takes them all in the count.
TEST(ProblemRecap, RowsOfEachLineCountAgainstTheRoom) {
  ProblemRecap recap;
  recap.add("a\nb");  // two rows
  recap.add("c");
  recap.add("d");
  EXPECT_EQ(recap.fit(kColumns, 5),
            (std::vector<std::string>{kRecapHeading, "a\nb", "c", "d"}));
  EXPECT_EQ(
      recap.fit(kColumns, 4),
      (std::vector<std::string>{kRecapHeading, "a\nb", recapMoreLine(2)}));
}

}  // namespace
}  // namespace scrpack
