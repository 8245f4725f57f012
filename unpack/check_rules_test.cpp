/*
 * Tests checkPack and compareWithPlan on packs built with PackBuilder, each case holding the
 * findings, in order, to expected kinds, slots and message parts. soundPack gives two 6-byte
 * entries back to back from byte 1536 to 1548, and most cases start from its slots. The comparison
 * tests open one pack and vary the plan and a callback that gives each listed file's bytes now.
 */
#include "unpack/check_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pack_builder.h"

namespace scrpack {
namespace unpack {
namespace {

using test::jpegLike;
using test::PackBuilder;

// One expected finding: its kind, its slot and a part of its message.
struct Expected {
  Severity severity;
  int slot;
  // Matched as a substring, so a case names only the words it is about.
  const char* part;
};

// The count is asserted first, listing every message, so a wrong count stops the case before
// findings are paired. The order is what the function returns: for checkPack, problems by slot,
// and within a slot in the order they were made.
void expectFindings(const std::vector<Finding>& found,
                    const std::vector<Expected>& expected,
                    const std::string& what) {
  std::string all;
  for (const Finding& f : found) all += "\n  " + f.message;
  ASSERT_EQ(found.size(), expected.size()) << what << all;
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].severity, expected[i].severity) << what << all;
    EXPECT_EQ(found[i].slot, expected[i].slot) << what << all;
    EXPECT_NE(found[i].message.find(expected[i].part), std::string::npos)
        << what << ": " << found[i].message;
  }
}

std::vector<Finding> check(const std::string& bytes) {
  PackReader pack;
  // A failed open is reported, and checkPack still runs on the reader.
  EXPECT_EQ(pack.openBytes(bytes.data(), bytes.size()), PackError::kNone);
  return checkPack(pack);
}

// Two JPEG-like entries back to back, as the packer writes them.
const std::string kA = jpegLike("aa");
const std::string kB = jpegLike("bb");
// Slot 1 covers bytes 1536 to 1541 and slot 2 bytes 1542 to 1547, so the pack is 1548 bytes long.
PackBuilder soundPack() {
  return PackBuilder()
      .slot(1, "a.jpg", 1536, 6)
      .slot(2, "b.jpg", 1542, 6)
      .data(kA + kB);
}

TEST(CheckRules, EachFaultGivesItsFindings) {
  constexpr Severity P = Severity::kProblem;
  // Dropping 3 bytes ends it at 1545, and keeping 1542 ends it at slot 2's start; both cut slot 2
  // short.
  const std::string sound = soundPack().bytes();
  struct Case {
    const char* what;
    std::string pack;
    // Photo.jpg looked up leads to slot 2's photo.jpg, so slot 1 gets the finding. With 39 and 40
    // x's, the 40-byte name leads back to slot 1.
    std::vector<Expected> expected;
  };
  // Overlap: slot 2 at 1538 shares 1538 to 1541 with slot 1 and should start at 1542. A negative
  // offset or one inside the directory is reported by its place and again by the sequence, which
  // expects 1536. Slot 2 at -50 stops the sequence from judging slot 3, and slot 4's negative size
  // does the same for slot 5.
  const Case cases[] = {
      {"sound", sound, {}},
      {"empty pack", PackBuilder().bytes(), {}},
      {"cut short",
       sound.substr(0, sound.size() - 3),
       {{P, 0,
         "the pack is cut short: it ends at byte 1545, before the end of "
         "slot 2"}}},
      {"cut short after the first entry",
       sound.substr(0, 1542),
       {{P, 0, "it ends at byte 1542, before the end of slot 2"}}},
      {"negative offset",
       PackBuilder().slot(1, "x", -5, 2).bytes(),
       {{P, 1, "negative offset -5"}, {P, 1, "expected 1536"}}},
      {"negative size",
       PackBuilder().slot(1, "x", 1536, -1).bytes(),
       {{P, 1, "negative size -1"}}},
      {"inside the directory",
       PackBuilder().slot(1, "x", 100, 4).bytes(),
       {{P, 1, "inside the directory"}, {P, 1, "expected 1536"}}},
      {"past the limits",
       PackBuilder().slot(1, "x", INT32_MAX, INT32_MAX).bytes(),
       {{P, 0, "cut short: it ends at byte 1536, before the end of slot 1"},
        {P, 1, "expected 1536"}}},
      {"overlap",
       PackBuilder()
           .slot(1, "a.jpg", 1536, 6)
           .slot(2, "b.jpg", 1538, 6)
           .data("\xFF\xD8\xFF\xD8\xFF\xD9\xFF\xD9")
           .bytes(),
       {{P, 2, "overlaps slot 1 a.jpg in bytes 1538 to 1541"},
        {P, 2, "starts at byte 1538, expected 1542"}}},
      {"gap between entries",
       PackBuilder()
           .slot(1, "a.jpg", 1536, 6)
           .slot(2, "b.jpg", 1545, 6)
           .data(kA + "zzz" + kB)
           .bytes(),
       {{P, 2, "expected 1542 where the entry before it ends"}}},
      {"bytes after the last entry",
       sound + "extra",
       {{P, 0, "5 bytes after the last entry's end at byte 1548"}}},
      {"bytes after an empty directory",
       PackBuilder().data("x").bytes(),
       {{P, 0, "1 byte after"}}},
      {"duplicate name",
       PackBuilder()
           .slot(1, "a.jpg", 1536, 6)
           .slot(2, "a.jpg", 1542, 6)
           .data(kA + kB)
           .bytes(),
       {{P, 2, "same name as slot 1; a reader finds only slot 1"}}},
      {"stored capitals that lead to a later name",
       PackBuilder()
           .slot(1, "Photo.jpg", 1536, 6)
           .slot(2, "photo.jpg", 1542, 6)
           .data(kA + kB)
           .bytes(),
       {{P, 1,
         "looked up, its name leads to slot 2; a reader finds only "
         "slot 2"}}},
      {"a 40th byte after an earlier name's 39",
       PackBuilder()
           .slot(1, std::string(39, 'x'), 1536, 6)
           .slot(2, std::string(40, 'x'), 1542, 6)
           .data(kA + kB)
           .bytes(),
       {{P, 2,
         "looked up, its name leads to slot 1; a reader finds only "
         "slot 1"}}},
      {"name that cannot be found",
       PackBuilder()
           .slot(1, "Cap.jpg", 1536, 0)
           .slot(2, std::string(40, 'x'), 1536, 0)
           .bytes(),
       {{P, 1, "a reader cannot find it by its name"},
        {P, 2, "a reader cannot find it"}}},
      {"empty slot before a used one",
       PackBuilder().slot(2, "b.jpg", 1536, 6).data(kB).bytes(),
       {{P, 1, "slot 1 is empty"}}},
      {"slot 0 in use: no pack, said first",
       PackBuilder().slot(0, "zero", 0, 0).slot(1, "x", 1536, -1).bytes(),
       {{P, 0, "not a pack: its first 48 bytes (slot 0) are not all zero"},
        {P, 1, "negative size -1"}}},
      {"no place is expected after an entry outside the data area",
       PackBuilder()
           .slot(1, "a.jpg", 1536, 6)
           .slot(2, "x.jpg", -50, 10)
           .slot(3, "b.jpg", 1542, 6)
           .slot(4, "y.jpg", 1548, -50)
           .slot(5, "c.jpg", 1548, 0)
           .data(kA + kB)
           .bytes(),
       {{P, 2, "negative offset -50"},
        {P, 2, "starts at byte -50, expected 1542"},
        {P, 4, "negative size -50"}}},
      {"names shown safely",
       PackBuilder().slot(1, "\x1B]0;x\x07", 1536, -1).bytes(),
       {{P, 1, "slot 1 \"\\x1B]0;x\\x07\": negative size"}}},
  };
  // With only slot 2 used, it is still expected at 1536, since the sequence does not advance over
  // an empty slot.
  for (const Case& c : cases) expectFindings(check(c.pack), c.expected, c.what);
}

TEST(CheckRules, ComparesWithWhatThePackerWouldWrite) {
  const std::string bytes = soundPack().bytes();
  PackReader pack;
  ASSERT_EQ(pack.openBytes(bytes.data(), bytes.size()), PackError::kNone);
  // Slot 1's listed name has a capital but its stored name does not; entries are compared by
  // stored name.
  const PlannedEntry a{1, "A.jpg", "a.jpg", 1536, 6};
  const PlannedEntry b{2, "b.jpg", "b.jpg", 1542, 6};
  constexpr Severity P = Severity::kProblem;
  struct Case {
    const char* what;
    std::vector<PlannedEntry> plan;
    // Slot 2's file now; an empty one counts as unreadable.
    std::string contentsOfB;
    std::vector<Expected> expected;
  };
  // Slot 1 planned at 9 bytes moves later entries by 9 - 6 = 3, so slot 2's 1542 + 3 meets its
  // planned 1545 and only slot 1's size is reported. Without a size change, a planned 1550 is an
  // offset finding.
  const Case cases[] = {
      {"same", {a, b}, kB, {}},
      {"extra entry", {a}, kB, {{P, 2, "extra entry"}}},
      {"missing entry",
       {a, b, {3, "C.jpg", "c.jpg", 1548, 0}},
       kB,
       {{P, 3, "missing entry for the listed file C.jpg"}}},
      {"other name",
       {a, {2, "d.jpg", "d.jpg", 1542, 6}},
       kB,
       {{P, 2, "different name; the list gives d.jpg"}}},
      {"other size",
       {a, {2, "b.jpg", "b.jpg", 1542, 7}},
       kB,
       {{P, 2, "size 6; the listed file has 7 bytes now"}}},
      {"a size change moves the later entries: one line",
       {{1, "A.jpg", "a.jpg", 1536, 9}, {2, "b.jpg", "b.jpg", 1545, 6}},
       kB,
       {{P, 1, "size 6; the listed file has 9 bytes now"}}},
      {"an entry placed elsewhere",
       {a, {2, "b.jpg", "b.jpg", 1550, 6}},
       kB,
       {{P, 2, "offset 1542 and size 6; the packer would write offset 1550"}}},
      {"other contents",
       {a, b},
       jpegLike("BB"),
       {{P, 2, "different contents"}}},
      {"file grew", {a, b}, kB + "x", {{P, 2, "different contents"}}},
      {"file gone", {a, b}, "", {{P, 2, "different contents"}}},
  };
  for (const Case& c : cases) {
    const auto contents = [&c](const PlannedEntry& entry,
                               std::vector<unsigned char>* out) {
      const std::string file = entry.slot == 1 ? kA : c.contentsOfB;
      out->assign(file.begin(), file.end());
      return !file.empty();
    };
    expectFindings(compareWithPlan(pack, c.plan, contents), c.expected, c.what);
  }
}

// Lines after the 31st have no slot: their files are held to the bytes
// after the last entry, one after the other, up to the first that differs.
TEST(CheckRules, ComparesTheLinesAfterThe31stWithTheBytesAfterTheEntries) {
  const std::string x(50, 'X');
  const std::string z(50, 'Z');
  const std::string bytes = soundPack().data(x + z).bytes();
  PackReader pack;
  ASSERT_EQ(pack.openBytes(bytes.data(), bytes.size()), PackError::kNone);
  const PlannedEntry a{1, "a.jpg", "a.jpg", 1536, 6};
  const PlannedEntry b{2, "b.jpg", "b.jpg", 1542, 6};
  // compareTail places a line by the sizes before it, not by this offset of 0.
  const auto line = [](int number, int32_t size) {
    const std::string name = "f" + std::to_string(number);
    return PlannedEntry{number, name, name, 0, size};
  };
  const std::string what = " (no slot; its bytes follow the last entry's): ";
  constexpr Severity P = Severity::kProblem;
  struct Case {
    const char* what;
    std::vector<PlannedEntry> plan;
    std::string f33;  // the contents of line 33's file
    std::string expected;
  };
  const Case cases[] = {
      {"the same", {a, b, line(32, 50), line(33, 50)}, z, ""},
      {"other bytes",
       {a, b, line(32, 50), line(33, 50)},
       z.substr(1) + "Q",
       "line 33 f33" + what + "different from the pack's bytes 1598 to 1647"},
      {"a line added",
       {a, b, line(32, 50), line(33, 50), line(34, 1)},
       z,
       "line 34 f34" + what +
           "the pack ends at byte 1648, before its end at byte 1649"},
      {"a line removed",
       {a, b, line(32, 50)},
       "",
       "50 bytes after the listed files' end at byte 1598 belong to no file "
       "of the list"},
      {"a longer file: the first that differs, alone",
       {a, b, line(32, 51), line(33, 50)},
       z,
       "line 32 f32" + what + "different from the pack's bytes 1548 to 1598"},
  };
  for (const Case& c : cases) {
    const auto contents = [&](const PlannedEntry& entry,
                              std::vector<unsigned char>* out) {
      std::string file = entry.slot == 1 ? kA : entry.slot == 2 ? kB : "V";
      if (entry.slot == 32) {
        // The 50 X's padded with Q's to the planned size; only a size above 50 makes it differ.
        file = x + std::string(static_cast<size_t>(entry.size) - 50, 'Q');
      }
      if (entry.slot == 33) file = c.f33;
      out->assign(file.begin(), file.end());
      return true;
    };
    std::vector<Expected> expected;
    // An empty text means no finding is expected; a tail finding is always for slot 0.
    if (!c.expected.empty()) expected.push_back({P, 0, c.expected.c_str()});
    expectFindings(compareWithPlan(pack, c.plan, contents), expected, c.what);
  }
}

}  // namespace
}  // namespace unpack
}  // namespace scrpack
