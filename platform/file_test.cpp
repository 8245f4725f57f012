/*
 * Checks openFile() and the handles it returns against real files in a TempDir: the outcome each
 * mode gives for present, missing and directory names, positional reads and writes with length,
 * resize, sync and identity, refusal to create through "..", and, off Windows, kNoFollow and
 * removeFile() on a symbolic link. Each test builds its own TempDir.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/temp_dir.h"

namespace scrpack {
namespace platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(File, EachModeOpensCreatesOrRefusesAsItSays) {
  TempDir dir;
  dir.write("there", "0123456789");
  fs::create_directory(dir.path() / "folder");
  struct Case {
    const char* name;
    OpenMode mode;
    OpenOutcome outcome;
    bool exists;  // afterwards
  };
  // Each missing case uses its own name, so a file one case creates never changes another case's
  // outcome; the "there" and "folder" cases touch only what was made before the table.
  const Case cases[] = {
      {"there", OpenMode::kRead, OpenOutcome::kOpened, true},
      {"missing1", OpenMode::kRead, OpenOutcome::kMissing, false},
      {"missing2", OpenMode::kReadOrCreate, OpenOutcome::kCreated, true},
      {"missing3", OpenMode::kUpdate, OpenOutcome::kCreated, true},
      {"missing4", OpenMode::kRewrite, OpenOutcome::kMissing, false},
      {"there", OpenMode::kRewrite, OpenOutcome::kOpened, true},
      {"folder", OpenMode::kRead, OpenOutcome::kRefused, true},
      {"folder", OpenMode::kUpdate, OpenOutcome::kRefused, true},
  };
  for (const Case& c : cases) {
    const OpenResult opened = openFile((dir.path() / c.name).string(), c.mode);
    EXPECT_EQ(opened.outcome, c.outcome) << c.name;
    // A handle comes back exactly when the file was opened or created; a missing or refused name
    // leaves it null.
    EXPECT_EQ(opened.file != nullptr, c.outcome == OpenOutcome::kOpened ||
                                          c.outcome == OpenOutcome::kCreated)
        << c.name;
    EXPECT_EQ(fs::exists(dir.path() / c.name), c.exists) << c.name;
  }
  // The kRewrite case opened "there" for reading and writing, yet its ten bytes must stay as they
  // were written.
  EXPECT_EQ(dir.read("there"), "0123456789") << "no mode shortens a file";
}

TEST(File, ReadsAndWritesAtPositionsAndKnowsItsIdentity) {
  TempDir dir;
  const std::string path = (dir.path() / "f").string();
  OpenResult a = openFile(path, OpenMode::kUpdate);
  ASSERT_TRUE(a.file);
  // Four bytes written at position 4 of an empty file make it 4 + 4 = 8 bytes long, with a
  // four-byte gap before them that the read below expects to hold zeros.
  EXPECT_EQ(a.file->writeAt(4, "abcd", 4), 4u);
  EXPECT_EQ(a.file->length(), 8);
  char buffer[8] = {};
  // Eight bytes asked for at position 2 of an 8-byte file yield 8 - 2 = 6; the rest lies past the
  // end, which must not count as a failure.
  EXPECT_EQ(a.file->readAt(2, buffer, 8), 6u) << "fewer at the end";
  EXPECT_EQ(std::string(buffer, 6), std::string("\0\0abcd", 6));
  EXPECT_TRUE(a.file->failure().empty()) << "the end is no failure";
  // Cutting to 5 keeps the four zero bytes and the "a".
  EXPECT_TRUE(a.file->resize(5));
  EXPECT_EQ(a.file->length(), 5);
  EXPECT_TRUE(a.file->sync());
  const OpenResult b = openFile(path, OpenMode::kRead);
  dir.write("other", "x");
  const OpenResult c =
      openFile((dir.path() / "other").string(), OpenMode::kRead);
  ASSERT_TRUE(b.file && c.file);
  // |a| is still open when |b| opens the same path; their ids must match, and the other file's id
  // must differ.
  EXPECT_EQ(a.file->id(), b.file->id());
  EXPECT_NE(a.file->id(), c.file->id());
}

TEST(File, CreatesBeneathItsFirstFolderOnly) {
  TempDir dir;
  fs::create_directory(dir.path() / "data");
  const std::string data = (dir.path() / "data").string();
  const OpenResult inside =
      openFile(data + "/sub.jpg", OpenMode::kReadOrCreate, kCreateBeneath);
  EXPECT_EQ(inside.outcome, OpenOutcome::kCreated);
  // The ".." leads back out of "data"; with kCreateBeneath no handle comes back and nothing is
  // created one level up.
  const OpenResult outside = openFile(data + "/../escaped.jpg",
                                      OpenMode::kReadOrCreate, kCreateBeneath);
  EXPECT_FALSE(outside.file);
  EXPECT_FALSE(fs::exists(dir.path() / "escaped.jpg"));
}

#ifndef _WIN32
TEST(File, NeverFollowsALinkWhenAskedNotTo) {
  TempDir dir;
  dir.write("target", "kept");
  // The link's relative target is read against the link's own folder, so it names the file written
  // just above.
  fs::create_symlink("target", dir.path() / "link");
  const std::string link = (dir.path() / "link").string();
  EXPECT_EQ(openFile(link, OpenMode::kRead, kNoFollow).outcome,
            OpenOutcome::kRefused);
  EXPECT_EQ(openFile(link, OpenMode::kUpdate, kNoFollow).outcome,
            OpenOutcome::kRefused);
  // Without kNoFollow the same link opens, through to its target.
  EXPECT_TRUE(openFile(link, OpenMode::kRead).file) << "followed unasked";
  EXPECT_TRUE(removeFile(link));
  EXPECT_EQ(dir.read("target"), "kept") << "the link goes, not its target";
}
#endif

}  // namespace
}  // namespace platform
}  // namespace scrpack
