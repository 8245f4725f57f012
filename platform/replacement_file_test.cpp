/*
 * Exercises the replacement file through its public calls. A made file leaves the target as it was
 * until putInPlace() moves it over, and writeReplacing() refuses a folder before any temporary
 * file is made. replaceRefusal() lets through only a missing path or a plain file, and
 * removeStaleReplacements() deletes only well-formed names of its own target whose writer holds no
 * lock. Each test checks the folder's full listing, so a stray temporary name fails it.
 */
#include "platform/replacement_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/temp_dir.h"

namespace scrpack {
namespace platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Sorted, so the comparisons below do not depend on the order the directory iterator yields.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplacementFile, TakesTheTargetsPlaceOnlyWhenPut) {
  TempDir dir;
  dir.write("target", "old");
  const std::string target = (dir.path() / "target").string();
  NewFile made = createReplacement(target);
  ASSERT_EQ(made.outcome, NewFileOutcome::kMade) << made.reason;
  ASSERT_EQ(made.file->writeAt(0, "new!", 4), 4u);
  // Written but not put: the target still holds its old bytes.
  EXPECT_EQ(dir.read("target"), "old");
  std::string reason;
  ASSERT_TRUE(putInPlace(made, *made.file, target, &reason)) << reason;
  made.file.reset();
  EXPECT_EQ(dir.read("target"), "new!");
  EXPECT_TRUE(made.name.empty());
  // No temporary name is left beside the target once it is put.
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"});
}

TEST(ReplacementFile, WriteReplacingKeepsTheOldFileWhenRefused) {
  TempDir dir;
  const std::string target = (dir.path() / "sheet.png").string();
  std::string reason;
  ASSERT_TRUE(writeReplacing(target, "first", &reason)) << reason;
  ASSERT_TRUE(writeReplacing(target, "second", &reason)) << reason;
  EXPECT_EQ(dir.read("sheet.png"), "second");
  fs::create_directory(dir.path() / "folder");
  // replaceRefusal() stops a folder target before createReplacement() runs, so the listing below
  // shows no temporary file.
  EXPECT_FALSE(
      writeReplacing((dir.path() / "folder").string(), "third", &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
  EXPECT_EQ(namesIn(dir.path()),
            (std::vector<std::string>{"folder", "sheet.png"}));
}

TEST(ReplacementFile, RefusesAllButNothingOrAPlainFile) {
  TempDir dir;
  dir.write("plain", "x");
  fs::create_directory(dir.path() / "folder");
  EXPECT_EQ(replaceRefusal((dir.path() / "missing").string()), "");
  EXPECT_EQ(replaceRefusal((dir.path() / "plain").string()), "");
  EXPECT_NE(replaceRefusal((dir.path() / "folder").string()), "");
#ifndef _WIN32
  fs::create_symlink("plain", dir.path() / "link");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0666), 0);
  EXPECT_EQ(replaceRefusal((dir.path() / "link").string()),
            "is a symbolic link");
  EXPECT_EQ(replaceRefusal((dir.path() / "fifo").string()),
            "is a device or a pipe, not a file");
  EXPECT_EQ(replaceRefusal("/dev/null"), "is a device or a pipe, not a file");
#endif
}

TEST(ReplacementFile, StaleNamesOfDeadWritersGoAndOthersStay) {
  TempDir dir;
  const std::string target = (dir.path() / "velkoscr").string();
  // What a killed writer leaves: its name, without its lock.
  dir.write("velkoscr.0123456789abcdef.tmp", "dead");
  // X is not a lowercase hex digit, so isTemporaryName() rejects this name and it stays.
  dir.write("velkoscr.0123456789abcdeX.tmp", "not ours");
  // A different base name, so isTemporaryName() rejects it for this target.
  dir.write("other.0123456789abcdef.tmp", "another target's");
#ifdef _WIN32
  // Windows leaves a fresh file alone for a while: make it old.
  fs::last_write_time(dir.path() / "velkoscr.0123456789abcdef.tmp",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
#endif
  // A live writer: while its file stays open the lock marks it alive, so a named one must survive
  // the sweep.
  NewFile live = createReplacement(target);
  ASSERT_TRUE(live.file);
  removeStaleReplacements(target);
  std::vector<std::string> expected = {"other.0123456789abcdef.tmp",
                                       "velkoscr.0123456789abcdeX.tmp"};
  // An empty name means the file was made without one and cannot show in the listing.
  if (!live.name.empty())
    expected.push_back(fs::path(live.name).filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(dir.path()), expected);
  live.file.reset();
  if (!live.name.empty()) removeFile(live.name);
}

}  // namespace
}  // namespace platform
}  // namespace scrpack
