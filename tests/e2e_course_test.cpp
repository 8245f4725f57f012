// The pack's course through faults that a run must survive without a wrong
// pack or a lost old one: a list saved between the passes, a new file that
// cannot be made, kills, and interrupts at every stage, the run held at a
// known point by tests/gated_run.h.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/expected_output.h"
#include "tests/gated_run.h"
#include "tests/process.h"
#include "tests/temp_dir.h"

namespace scrpack {
namespace test {
namespace {

namespace fs = std::filesystem;

const std::string kOldPack = "old pack";

std::string lines(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += text + "\r\n";
  return out;
}

// The names in |dir| other than data/ and velkoscr.
std::vector<std::string> strayFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "data" && name != "velkoscr") names.push_back(name);
  }
  return names;
}

void writeInputs(const TempDir& dir) {
  for (const char* name : {"a", "b", "c", "d"}) {
    dir.write(std::string("data/") + name, std::string(3, name[0]));
  }
  dir.write("data/flist", "a\nb\n");
  dir.write("velkoscr", kOldPack);
}

// The list saved again between the passes: the copy pass must prove that it
// read what the directory pass read, or keep the old pack.
TEST(ListBetweenThePasses, AnotherListKeepsTheOldPack) {
  struct Case {
    const char* name;
    std::string list;               // saved between the passes
    std::vector<std::string> copy;  // the copy pass's status lines
    bool inPlace;                   // a read-only folder
  };
  const Case cases[] = {
      {"swapped", "c\nd\n", {"c", "d"}, false},
      {"cut", "a\n", {"a"}, false},
      {"same length, other order", "b\na\n", {"b", "a"}, false},
      {"swapped, in place", "c\nd\n", {"c", "d"}, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeInputs(dir);
    ToolOptions options;
    if (c.inPlace) {
      makeWorldWritable(dir.path() / "velkoscr");
      makeWorldWritable(dir.path() / "data");
      makeWorldWritable(dir.path() / "data" / "flist");
      makeReadOnly(dir.path());
      options.unprivileged = true;
    }
    // Held at the directory pass's last name: it has read the whole list,
    // and the copy pass has not opened it yet.
    GatedRun run(dir.path(), lines({"a"}).size(), options);
    ASSERT_TRUE(run.waitInNextWrite()) << c.name;
    // Saved as an editor does: a new file renamed over the old one.
    dir.write("data/flist.new", c.list);
    fs::rename(dir.path() / "data/flist.new", dir.path() / "data/flist");
    const ToolRun result = run.finish();
    const std::string said =
        c.inPlace ? "data/flist: changed during the run; the pack does not "
                    "match it"
                  : "data/flist: changed during the run; velkoscr left as "
                    "it was";
    std::vector<std::string> expected = {"a", "b"};
    expected.insert(expected.end(), c.copy.begin(), c.copy.end());
    expected.push_back(said);
    EXPECT_EQ(result.exitCode, 1) << c.name;
    // The final line only where a new pack took the old one's place.
    EXPECT_EQ(result.output, lines(expected) + (c.inPlace ? kFinal : ""))
        << c.name;
    if (!c.inPlace) {
      EXPECT_EQ(dir.read("velkoscr"), kOldPack) << c.name;
    }
    EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>()) << c.name;
  }
}

// Saved again with the same bytes, the list is the same list.
TEST(ListBetweenThePasses, SameBytesInANewFileAreTheSameList) {
  TempDir dir;
  writeInputs(dir);
  GatedRun run(dir.path(), lines({"a"}).size());
  ASSERT_TRUE(run.waitInNextWrite());
  dir.write("data/flist.new", "a\nb\n");
  fs::rename(dir.path() / "data/flist.new", dir.path() / "data/flist");
  const ToolRun result = run.finish();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, linesOf({"a", "b"}));
  EXPECT_EQ(dir.read("velkoscr"), packOf({{"a", "aaa"}, {"b", "bbb"}}));
}

// Runs scrpack in |dir| with at most |files| descriptors open.
ToolRun runWithDescriptorLimit(const fs::path& dir, rlim_t files) {
  TempDir outputs;
  const fs::path out = outputs.path() / "out";
  ToolOptions options;
  ToolCommand command(options);
  const int outFd =
      ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Problem lines also go to standard error: kept apart from the output.
    const int err = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Only the three standard descriptors reach the tool.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != in && fd != err && fd != outFd) ::close(fd);
    }
    const struct rlimit limit = {files, files};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(101);
    command.execInChild(dir, in, outFd, err);
  }
  ::close(outFd);
  ToolRun run;
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.output = readFile(out);
  return run;
}

// With no descriptor left for the new pack, the old pack stays: never
// deleted first, never written in place.
TEST(NewPackCannotBeMade, DescriptorLimitKeepsTheOldPack) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime opens files of its own while it checks, and
  // reports a failure of its own without them.
  GTEST_SKIP() << "a sanitized tool needs more than four descriptors";
#endif
  TempDir dir;
  writeInputs(dir);
  // Standard input, output and error, and the list: no fifth descriptor.
  const ToolRun result = runWithDescriptorLimit(dir.path(), 4);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(
      result.output.rfind(
          lines({"velkoscr: cannot be written (Too many open files)"}), 0),
      0u)
      << result.output;
  EXPECT_EQ(dir.read("velkoscr"), kOldPack);
  EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>());
}

// A file system without a free inode, for real: a tmpfs with three.
TEST(NewPackCannotBeMade, NoFreeInodeKeepsTheOldPack) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  TempDir dir, pictures;
  // The root, the old pack and the link to the pictures take all three.
  if (::mount("scrpack-test", dir.path().c_str(), "tmpfs", 0,
              "size=64k,nr_inodes=3,mode=0777") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  writeInputs(pictures);
  fs::create_directory_symlink(pictures.path() / "data", dir.path() / "data");
  dir.write("velkoscr", kOldPack);
  const ToolRun result = runTool(dir.path());
  const std::string pack = dir.read("velkoscr");
  const std::vector<std::string> stray = strayFiles(dir.path());
  ::umount(dir.path().c_str());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output,
            lines({"velkoscr: cannot be written (No space left on device)", "a",
                   "b", "a", "b"}));
  EXPECT_EQ(pack, kOldPack);
  EXPECT_EQ(stray, std::vector<std::string>());
}

// Killed at any point, a run leaves no file behind: the new pack has no
// name until it is complete, but for the moment between its link and the
// rename; one killed there is removed by the next run.
TEST(Kills, KilledRunsLeaveNoFileBehind) {
  const std::vector<std::vector<std::string>> points = {
      {}, {"a"}, {"a", "b"}, {"a", "b", "a"}, {"a", "b", "a", "b"}};
  TempDir dir;
  writeInputs(dir);
  int kills = 0;
  for (int round = 0; round < 3; ++round) {
    for (const std::vector<std::string>& before : points) {
      GatedRun run(dir.path(), lines(before).size());
      ASSERT_TRUE(run.waitInNextWrite());
      run.signal(SIGKILL);
      EXPECT_EQ(run.finish().exitCode, 128 + SIGKILL);
      ++kills;
    }
  }
  const std::string pack = dir.read("velkoscr");
  EXPECT_TRUE(pack == kOldPack || pack == packOf({{"a", "aaa"}, {"b", "bbb"}}));
  EXPECT_LE(strayFiles(dir.path()).size(), 1u) << "after " << kills << " kills";
  EXPECT_EQ(runTool(dir.path()).exitCode, 0);
  EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>())
      << "after " << kills << " kills and a run";
}

// Where a new pack must have a name while it is written, a later run
// removes those of killed runs, and only those: a live run keeps its lock.
TEST(Kills, TemporaryFilesOfDeadRunsAreRemoved) {
  TempDir dir;
  writeInputs(dir);
  const std::string dead = "velkoscr.0123456789abcdef.tmp";
  const std::string live = "velkoscr.fedcba9876543210.tmp";
  const std::string users = "velkoscr.backup.tmp";
  for (const std::string& name : {dead, live, users}) dir.write(name, "x");
  const int held = ::open((dir.path() / live).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const ToolRun result = runTool(dir.path());
  ::close(held);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(dir.exists(dead));
  EXPECT_TRUE(dir.exists(live));
  EXPECT_TRUE(dir.exists(users));
  EXPECT_EQ(dir.read("velkoscr"), packOf({{"a", "aaa"}, {"b", "bbb"}}));
}

// Once the new pack has taken the old one's place, an interrupt ends the
// run with the status that the run has earned.
TEST(Interrupts, AfterThePackIsInPlaceTheRunKeepsItsStatus) {
  struct Case {
    const char* name;
    std::string list;
    std::vector<std::string> before;  // up to the final line
    int earned;
    std::string errors;  // before the notice
  };
  const Case cases[] = {
      {"all packed", "a\nb\n", {"a", "b", "a", "b"}, 0, ""},
      {"with a problem line",
       "a\nmissing\n",
       {"a", "missing", "missing: not found; packed with size 0", "a",
        "missing"},
       1,
       "scrpack: missing: not found; packed with size 0\n"},
  };
  for (const Case& c : cases) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      const std::string what =
          std::string(c.name) + ", signal " + std::to_string(sig);
      TempDir dir;
      writeInputs(dir);
      dir.write("data/flist", c.list);
      // Held at the final line: the pack was put in place before it.
      GatedRun run(dir.path(), lines(c.before).size());
      ASSERT_TRUE(run.waitInNextWrite()) << what;
      run.signal(sig);
      const ToolRun result = run.finish();
      EXPECT_EQ(result.exitCode, c.earned) << what;
      EXPECT_NE(dir.read("velkoscr"), kOldPack) << what;
      EXPECT_EQ(
          result.errors,
          c.errors + "scrpack: velkoscr: interrupted; the pack is complete\n")
          << what;
    }
  }
}

// Written in place (a read-only folder), the pack is the only copy: an
// interrupt waits until it is complete, then ends the run with 128 + the
// signal, saying so on standard error only.
TEST(Interrupts, InPlaceThePackIsFinishedFirst) {
  const std::vector<std::vector<std::string>> points = {
      {"a"}, {"a", "b"}, {"a", "b", "a"}};
  for (const std::vector<std::string>& before : points) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      const std::string what = std::to_string(before.size()) +
                               " lines, signal " + std::to_string(sig);
      TempDir dir;
      writeInputs(dir);
      makeWorldWritable(dir.path() / "velkoscr");
      makeReadOnly(dir.path());
      ToolOptions options;
      options.unprivileged = true;
      GatedRun run(dir.path(), lines(before).size(), options);
      ASSERT_TRUE(run.waitInNextWrite()) << what;
      run.signal(sig);
      const ToolRun result = run.finish();
      EXPECT_EQ(result.exitCode, 128 + sig) << what;
      EXPECT_EQ(result.output.find("Jpeg files"), std::string::npos) << what;
      EXPECT_EQ(result.output.find("interrupted"), std::string::npos) << what;
      EXPECT_EQ(result.errors,
                "scrpack: velkoscr: interrupted; the pack is complete\n")
          << what;
      EXPECT_EQ(dir.read("velkoscr"), packOf({{"a", "aaa"}, {"b", "bbb"}}))
          << what;
    }
  }
}

}  // namespace
}  // namespace test
}  // namespace scrpack
