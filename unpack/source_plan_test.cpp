/*
 * Checks that planSource turns a pack's directory into a name list and a set of source files from
 * which scrpack would pack the same entries again, or refuses the directory with a reason and a
 * slot. Directory lays entries back to back and gives each one a tag that stands for its bytes.
 * plan() passes planSource a comparator that calls two entries' bytes equal when their tags match.
 * expectRebuilds then maps each listed name back to an entry name and a file, and checks that the
 * file holds that entry's bytes.
 */
#include "unpack/source_plan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "format/pack_format.h"
#include "unpack/source_list.h"

namespace scrpack {
namespace unpack {
namespace {

// The second field is ignoresCase: under kWindows, expectRebuilds folds every path key to lower
// case before matching names to files.
const SourceRules kPosix{PathRules::kPosix, false};
const SourceRules kWindows{PathRules::kWindows, true};

// A directory laid out as scrpack lays it: back to back from byte 1536.
// Each entry's bytes are told apart by the tag that sameBytes compares.
struct Directory {
  std::vector<PackItem> items;
  std::map<int, std::string> tags;  // slot -> what its bytes are
  // Where the next entry starts; add() moves it on by each size, so after a first entry of 10
  // bytes the second sits at 1546.
  int64_t end = kDirectoryLength;

  Directory& add(const std::string& name, int32_t size,
                 const std::string& tag = "") {
    PackItem item;
    // Slots count from 1 in the order of add() calls, with no gaps, as planSource requires.
    item.slot = static_cast<int>(items.size()) + 1;
    item.name = name;
    item.offset = static_cast<int32_t>(end);
    item.size = size;
    end += size;
    // With no tag the name stands for the bytes, so two untagged entries of one name count as the
    // same file.
    tags[item.slot] = tag.empty() ? name : tag;
    items.push_back(item);
    return *this;
  }
  // |rest| bytes lie past the last entry and make the pack longer than the entries reach; slot 0
  // is never in use here.
  SourcePlan plan(const SourceRules& rules, int64_t rest = 0) const {
    return planSource(items, end + rest, false, rules,
                      [this](const PackItem& a, const PackItem& b) {
                        return tags.at(a.slot) == tags.at(b.slot);
                      });
  }
};

// What scrpack packs from the plan's list and files, held against the
// directory: each listed name is stored as its entry's name, and opens the
// file that holds that entry's bytes, or none for a size-0 entry.
void expectRebuilds(const Directory& dir, const SourcePlan& plan,
                    const SourceRules& rules) {
  // Any refusal fails at once and shows which slot planSource refused.
  ASSERT_EQ(plan.refusal, "") << "slot " << plan.refusedSlot;
  ASSERT_EQ(listedNames(plan.list), plan.names);
  // There can be more names than entries: bytes after the last entry add one more name.
  ASSERT_GE(plan.names.size(), dir.items.size());
  std::map<std::string, const SourceFile*> files;
  for (const SourceFile& file : plan.files) {
    std::string key = joinedPath(file.path);
    if (rules.ignoresCase) {
      for (char& c : key) c = static_cast<char>(std::tolower(c));
    }
    // Two files whose paths match after folding would be one file on disk, so every key must be
    // new.
    EXPECT_TRUE(files.emplace(key, &file).second) << key;
  }
  for (size_t i = 0; i < dir.items.size(); ++i) {
    const PackItem& item = dir.items[i];
    const std::string& name = plan.names[i];
    // Lowering the listed name and storing it as scrpack does must give back the entry's name
    // exactly.
    EXPECT_EQ(storedName(lowerName(name)), item.name) << i;
    // Only the part before any NUL byte names a file, so "ab\0cd" opens "ab".
    std::string key = joinedPath(
        entryPath("./" + name.substr(0, name.find('\0')), rules.paths));
    if (rules.ignoresCase) {
      for (char& c : key) c = static_cast<char>(std::tolower(c));
    }
    const auto found = files.find(key);
    if (item.size == 0) {
      // No file, or an empty one: never another entry's bytes.
      if (found != files.end()) {
        EXPECT_EQ(found->second->size, 0) << name;
      }
      continue;
    }
    ASSERT_NE(found, files.end()) << name;
    // The file found through the name must hold the bytes of this entry, as its tag shows.
    EXPECT_EQ(dir.tags.at(found->second->slot), dir.tags.at(item.slot));
    EXPECT_EQ(found->second->size, item.size);
  }
}

// Blank names, size-0 entries, high bytes and an embedded NUL are all listed byte for byte, one
// per line.
TEST(SourcePlan, EntriesAsStored) {
  Directory dir;
  dir.add("sun.jpg", 10)
      .add("pics/cat.jpg", 5)
      .add("", 0)
      .add("empty.jpg", 0)
      .add("caf\xE9.jpg", 3)
      .add("pics/sub/x", 1)
      .add(std::string("ab\0cd", 5), 4);
  const SourcePlan plan = dir.plan(kPosix);
  expectRebuilds(dir, plan, kPosix);
  EXPECT_EQ(plan.list,
            "sun.jpg\npics/cat.jpg\n\nempty.jpg\ncaf\xE9.jpg\npics/sub/x\n" +
                std::string("ab\0cd\n", 6));
  // The blank entry has no file, so seven entries give six paths.
  std::vector<std::string> paths;
  for (const SourceFile& file : plan.files) {
    paths.push_back(joinedPath(file.path));
  }
  EXPECT_EQ(paths,
            (std::vector<std::string>{"sun.jpg", "pics/cat.jpg", "empty.jpg",
                                      "caf\xE9.jpg", "pics/sub/x", "ab"}));
  // The second file starts at 1536 plus the first entry's 10 bytes.
  EXPECT_EQ(plan.files[1].offset, 1546);
}

// Entries that share a name but hold other bytes must be listed under names that store the same
// yet open other files.
TEST(SourcePlan, TwinsGetNamesOfTheirOwn) {
  const std::string long39(39, 'k');
  Directory dir;
  dir.add("sun.jpg", 10, "one")
      .add("sun.jpg", 10, "two")
      .add("sun.jpg", 10, "one")  // equal bytes: the same file again
      .add("sun.jpg", 0)
      .add(long39, 4, "three")
      .add(long39, 4, "four");
  const SourcePlan plan = dir.plan(kPosix);
  expectRebuilds(dir, plan, kPosix);
  EXPECT_EQ(plan.names[0], "sun.jpg");
  // Same name, other bytes: a capital keeps it apart on a case-sensitive system, and it still
  // lowers to "sun.jpg".
  EXPECT_EQ(plan.names[1], "Sun.jpg");
  EXPECT_EQ(plan.names[2], "sun.jpg");
  EXPECT_EQ(plan.names[4], long39);
  // A 39-byte name has room for "~2" from the 40th byte on.
  EXPECT_EQ(plan.names[5], long39 + "~2");
  EXPECT_EQ(plan.files.size(), 5u);

  // Where case does not tell files apart, only the 40th-byte twins can be
  // two files; case twins with other bytes cannot.
  Directory windows;
  windows.add(long39, 4, "three").add(long39, 4, "four").add("a.jpg", 2, "x");
  expectRebuilds(windows, windows.plan(kWindows), kWindows);
  windows.add("a.jpg", 2, "y");
  const SourcePlan refused = windows.plan(kWindows);
  // Case cannot separate the two "a.jpg" entries here and no 40th byte is free, so slot 4 is
  // refused.
  EXPECT_EQ(refused.refusedSlot, 4);
  EXPECT_NE(refused.refusal.find("case does not tell files apart"),
            std::string::npos)
      << refused.refusal;

  Directory digits;
  // A name without letters has no case to change, so its twin with other bytes is refused.
  digits.add("123.456", 1, "x").add("123.456", 1, "y");
  const SourcePlan noLetter = digits.plan(kPosix);
  EXPECT_EQ(noLetter.refusedSlot, 2);
  EXPECT_NE(noLetter.refusal.find("holds other bytes"), std::string::npos);
}

TEST(SourcePlan, FilesAndFoldersDoNotCollide) {
  Directory dir;
  dir.add("pics", 3)         // a file where a folder must be
      .add("pics/a.jpg", 2)  // so this goes to another folder
      .add("flist", 4)       // not the list itself
      .add("b", 0)           // the folder of the next: no file
      .add("b/c", 5)
      .add("pics/", 0)  // a folder: never a file
      .add(std::string("\0x", 2), 0);
  const SourcePlan plan = dir.plan(kPosix);
  expectRebuilds(dir, plan, kPosix);
  // "pics" is a file, so the folder for "pics/a.jpg" takes a capital.
  EXPECT_EQ(plan.names[1], "Pics/a.jpg");
  // "flist" is renamed so it does not clash with the list file itself; Windows folds case and so
  // refuses it.
  EXPECT_EQ(plan.names[2], "Flist");
  // Size 0 and wanted as a folder by "b/c": listed unchanged, with no file.
  EXPECT_EQ(plan.names[3], "b");
  EXPECT_EQ(plan.files.size(), 4u);

  Directory windows;
  windows.add("flist", 4);
  EXPECT_NE(windows.plan(kWindows).refusal.find("the list"), std::string::npos);
}

// The bytes after the last entry become one more file at kRestSlot, starting at dir.end, under a
// name that cannot clash with an entry called kRestName.
TEST(SourcePlan, BytesAfterTheLastEntryBecomeOneFile) {
  Directory dir;
  dir.add(kRestName, 2);
  for (int i = 2; i < kSlotCount; ++i) dir.add("f" + std::to_string(i), 1);
  const SourcePlan plan = dir.plan(kPosix, 77);
  expectRebuilds(dir, plan, kPosix);
  // Entries in slots 1 to kSlotCount - 1, plus one name for the rest, make 32.
  ASSERT_EQ(plan.names.size(), 32u);
  EXPECT_EQ(plan.names.back(), std::string(kRestName) + "~2");
  EXPECT_EQ(plan.files.back().slot, kRestSlot);
  EXPECT_EQ(plan.files.back().offset, dir.end);
  EXPECT_EQ(plan.files.back().size, 77);
}

// Each case is a directory that scrpack could not have written, and it must be refused at the
// given slot with a message that contains |reason|.
TEST(SourcePlan, RefusesWhatScrpackCannotHaveMade) {
  struct Case {
    const char* what;
    std::vector<PackItem> items;
    int64_t length;
    bool slotZero;
    int slot;
    const char* reason;  // part of the refusal
  };
  const std::string n40(40, 'n');
  // For example, "rest before 31" has one entry ending at 1537 in a 1539-byte pack, so 2 loose
  // bytes follow fewer than 31 entries and slot 0 is blamed.
  const Case cases[] = {
      {"slot 0", {}, 1536, true, 0, "slot 0"},
      {"gap in slots",
       {{1, "a", 1536, 1}, {3, "b", 1537, 1}},
       1538,
       false,
       3,
       "empty slot 2"},
      {"first not at 1536", {{1, "a", 1540, 1}}, 1541, false, 1, "leaving 4"},
      {"in the directory", {{1, "a", 100, 1}}, 1541, false, 1, "directory"},
      {"overlap",
       {{1, "a", 1536, 4}, {2, "b", 1538, 2}},
       1540,
       false,
       2,
       "inside the entry before"},
      {"gap in data",
       {{1, "a", 1536, 1}, {2, "b", 1540, 1}},
       1541,
       false,
       2,
       "leaving 3"},
      {"negative", {{1, "a", 1536, -1}}, 1536, false, 1, "size is < 0"},
      {"truncated", {{1, "a", 1536, 10}}, 1540, false, 1, "truncated"},
      {"40 bytes", {{1, n40, 1536, 1}}, 1537, false, 1, "40th byte"},
      {"blank with bytes", {{1, "", 1536, 2}}, 1538, false, 1, "blank line"},
      {"rest before 31", {{1, "a", 1536, 1}}, 1539, false, 0, "after the 31st"},
      {"capital", {{1, "A.jpg", 1536, 1}}, 1537, false, 1, "lowers"},
      {"line feed", {{1, "a\nb", 1536, 1}}, 1537, false, 1, "line feed"},
      {"0x1A", {{1, "a\x1A", 1536, 1}}, 1537, false, 1, "0x1A"},
      {"leaves data", {{1, "../a", 1536, 1}}, 1537, false, 1, "\"..\""},
      {"leaves data, size 0",
       {{1, "a/../../b", 1536, 0}},
       1536,
       false,
       1,
       "\"..\""},
      {"folder with bytes", {{1, "pics/", 1536, 1}}, 1537, false, 1, "folder"},
      {"data itself", {{1, ".", 1536, 1}}, 1537, false, 1, "folder"},
  };
  for (const Case& c : cases) {
    const SourcePlan plan =
        planSource(c.items, c.length, c.slotZero, kPosix,
                   [](const PackItem&, const PackItem&) { return false; });
    EXPECT_EQ(plan.refusedSlot, c.slot) << c.what;
    EXPECT_NE(plan.refusal.find(c.reason), std::string::npos)
        << c.what << ": " << plan.refusal;
    // A refused plan carries neither files nor a list.
    EXPECT_TRUE(plan.files.empty() && plan.list.empty()) << c.what;
  }
}

TEST(SourcePlan, WindowsNamesThatCannotBeFiles) {
  Directory dir;
  dir.add("a<b.jpg", 1);
  // '<' is a legal file-name byte on POSIX but not on Windows.
  EXPECT_EQ(dir.plan(kPosix).refusal, "");
  EXPECT_NE(dir.plan(kWindows).refusal.find("Windows"), std::string::npos);
  // A 39-byte name that ends in a dot is listed with a byte after it.
  Directory dot;
  dot.add(std::string(38, 'd') + ".", 1);
  const SourcePlan plan = dot.plan(kWindows);
  expectRebuilds(dot, plan, kWindows);
  // The 39-byte name gains "~2" after its final dot.
  EXPECT_EQ(plan.names[0], std::string(38, 'd') + ".~2");
}

}  // namespace
}  // namespace unpack
}  // namespace scrpack
