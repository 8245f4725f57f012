// What scrunpack writes for the user, on Linux: the contact sheet and the
// extracted files reach their names only when complete, never through a
// symlink, never over a device, the pack or a folder, and an interrupt or a
// full disk leaves the old file as it was and no part behind.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/pack_builder.h"
#include "tests/process.h"
#include "tests/temp_dir.h"

namespace scrpack {
namespace test {
namespace {

namespace fs = std::filesystem;

// The names in |dir| that are neither "." nor "..", sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

ToolRun unpack(const fs::path& dir, const std::vector<std::string>& arguments) {
  ToolOptions options;
  options.program = SCRUNPACK_BINARY;
  options.arguments = arguments;
  return runTool(dir, options);
}

// A pack of two sound pictures.
std::string picturePack() {
  const std::string a = tinyJpeg();
  const std::string b = tinyJpeg(true);
  const int32_t first = kDirectoryLength;
  return PackBuilder()
      .slot(1, "a.jpg", first, static_cast<int32_t>(a.size()))
      .slot(2, "b.jpg", first + static_cast<int32_t>(a.size()),
            static_cast<int32_t>(b.size()))
      .data(a)
      .data(b)
      .bytes();
}

bool isPng(const std::string& bytes) {
  return bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0;
}

class SheetOutput : public ::testing::Test {
 protected:
  void SetUp() override { dir_.write("velkoscr", picturePack()); }
  TempDir dir_;
};

TEST_F(SheetOutput, ReplacesAFileWholeAndLeavesNothingElse) {
  dir_.write("velkoscr.png", "old sheet");
  const ToolRun run = unpack(dir_.path(), {"sheet"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(isPng(dir_.read("velkoscr.png")));
  EXPECT_EQ(namesIn(dir_.path()),
            (std::vector<std::string>{"velkoscr", "velkoscr.png"}));
  // A backslash is a byte of the name here, not a folder.
  ASSERT_EQ(unpack(dir_.path(), {"sheet", "-o", "back\\slash.png"}).exitCode,
            0);
  EXPECT_TRUE(isPng(dir_.read("back\\slash.png")));
}

TEST_F(SheetOutput, RefusesWhatIsNoFileOfItsOwn) {
  const fs::path d = dir_.path();
  dir_.write("victim", "victim's bytes");
  fs::create_symlink("victim", d / "link.png");
  fs::create_hard_link(d / "velkoscr", d / "also_the_pack");
  fs::create_directory(d / "folder.png");
  ASSERT_EQ(::mkfifo((d / "fifo.png").c_str(), 0666), 0);
  // A node of the null device made here: its removal would show.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(
        ::mknod((d / "null.png").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  }
  struct Case {
    std::vector<std::string> arguments;
    const char* target;  // below the directory
    const char* why;
    mode_t kind;  // what stays there
  };
  std::vector<Case> cases = {
      {{"sheet", "-o", "link.png"}, "link.png", "is a symbolic link", S_IFLNK},
      {{"sheet", "velkoscr", "-o", "velkoscr"},
       "velkoscr",
       "it is the pack being read",
       S_IFREG},
      {{"sheet", "velkoscr", "-o", "also_the_pack"},
       "also_the_pack",
       "it is the pack being read",
       S_IFREG},
      {{"sheet", "-o", "folder.png"}, "folder.png", strerror(EISDIR), S_IFDIR},
      {{"sheet", "-o", "fifo.png"},
       "fifo.png",
       "is a device or a pipe, not a file",
       S_IFIFO},
  };
  if (root) {
    cases.push_back({{"sheet", "-o", "null.png"},
                     "null.png",
                     "is a device or a pipe, not a file",
                     S_IFCHR});
  }
  for (const Case& c : cases) {
    const ToolRun run = unpack(d, c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.target;
    EXPECT_EQ(run.errors, std::string("scrunpack: ") + c.target +
                              ": cannot be written: " + c.why + "\n");
    struct stat st;
    ASSERT_EQ(::lstat((d / c.target).c_str(), &st), 0) << c.target;
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << c.target;
  }
  EXPECT_EQ(dir_.read("victim"), "victim's bytes");
  EXPECT_EQ(dir_.read("velkoscr"), picturePack());
  // And /dev/null itself: nothing written, nothing removed.
  const ToolRun run = unpack(d, {"sheet", "-o", "/dev/null"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_FALSE(fs::exists(d / "velkoscr.png"));
}

// A folder on a file system of its own, too small for the sheet.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : where_(where) {
    fs::create_directory(where_);
    mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=4k") == 0;
    if (!mounted_) reason_ = strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }

 private:
  fs::path where_;
  bool mounted_ = false;
  std::string reason_;
};

TEST_F(SheetOutput, AFullDiskKeepsTheOldSheetAndSaysWhy) {
  const SmallDisk disk(dir_.path() / "small");
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.reason();
  }
  dir_.write("small/velkoscr.png", "old sheet");
  const ToolRun run =
      unpack(dir_.path(), {"sheet", "-o", "small/velkoscr.png"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.errors, "scrunpack: small/velkoscr.png: cannot be written: " +
                            std::string(strerror(ENOSPC)) + "\n");
  EXPECT_EQ(dir_.read("small/velkoscr.png"), "old sheet");
  EXPECT_EQ(namesIn(dir_.path() / "small"),
            std::vector<std::string>{"velkoscr.png"});
}

// A pack of one entry "big.jpg" of |size| zero bytes, sparse on the disk.
void writeBigPack(const fs::path& path, int32_t size) {
  writeFile(path,
            PackBuilder().slot(1, "big.jpg", kDirectoryLength, size).bytes());
  fs::resize_file(path, static_cast<uintmax_t>(kDirectoryLength) +
                            static_cast<uintmax_t>(size));
}

// scrunpack started in |dir|, its output in files there.
pid_t startUnpack(const fs::path& dir, const std::vector<std::string>& args) {
  std::vector<std::string> all = {SCRUNPACK_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  const std::string out = (dir / "stdout").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(101);
    ::execv(argv[0], argv.data());
    ::_exit(102);
  }
  return pid;
}

// The temporary file of a run in |dir|, once it holds at least |bytes|;
// empty when none did within half a minute.
fs::path waitForPart(const fs::path& dir, uintmax_t bytes) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".scrunpack-part") != std::string::npos &&
          fs::file_size(entry.path(), error) >= bytes && !error) {
        return entry.path();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return fs::path();
}

int waitExit(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

constexpr int32_t kBigEntry = 256 << 20;

TEST(ExtractInterrupted, LeavesNoPartAndExitsWithTheSignal) {
  TempDir dir;
  writeBigPack(dir.path() / "velkoscr", kBigEntry);
  struct Case {
    int sig;
    uintmax_t after;  // bytes written when the signal comes
    bool force;       // over an old file
  };
  const Case cases[] = {
      {SIGTERM, 0, false},        {SIGINT, 16 << 20, false},
      {SIGHUP, 128 << 20, false}, {SIGTERM, 1 << 20, true},
      {SIGINT, 200 << 20, true},
  };
  for (const Case& c : cases) {
    const std::string label = "signal " + std::to_string(c.sig) + " after " +
                              std::to_string(c.after) +
                              (c.force ? " with --force" : "");
    fs::remove_all(dir.path() / "out");
    fs::create_directory(dir.path() / "out");
    if (c.force) dir.write("out/big.jpg", "the old file");
    std::vector<std::string> args = {"extract", "-C", "out"};
    if (c.force) args.push_back("--force");
    const pid_t pid = startUnpack(dir.path(), args);
    const fs::path part = waitForPart(dir.path() / "out", c.after);
    if (part.empty()) ::kill(pid, SIGKILL);
    ASSERT_FALSE(part.empty()) << label << ", the run ended " << waitExit(pid)
                               << ": " << dir.read("stdout");
    ::kill(pid, c.sig);
    EXPECT_EQ(waitExit(pid), 128 + c.sig) << label;
    EXPECT_EQ(namesIn(dir.path() / "out"),
              c.force ? std::vector<std::string>{"big.jpg"}
                      : std::vector<std::string>{})
        << label;
    if (c.force) {
      EXPECT_EQ(dir.read("out/big.jpg"), "the old file") << label;
    }
  }
}

TEST(ExtractInterrupted, ALaterRunRemovesTheDeadRunsPartsOnly) {
  TempDir dir;
  writeBigPack(dir.path() / "velkoscr", kBigEntry);
  fs::create_directory(dir.path() / "out");
  // A run that cannot clean up: killed outright.
  const pid_t pid = startUnpack(dir.path(), {"extract", "-C", "out"});
  const fs::path dead = waitForPart(dir.path() / "out", 1 << 20);
  ASSERT_FALSE(dead.empty());
  ::kill(pid, SIGKILL);
  waitExit(pid);
  ASSERT_TRUE(fs::exists(dead));
  // A run that is alive: it holds the lock on its part.
  const fs::path live = dir.path() / "out" / ".x.jpg.1-0.scrunpack-part";
  const int held = ::open(live.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const ToolRun run = unpack(dir.path(), {"extract", "-C", "out"});
  ::close(held);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_EQ(fs::file_size(dir.path() / "out" / "big.jpg"),
            static_cast<uintmax_t>(kBigEntry));
}

}  // namespace
}  // namespace test
}  // namespace scrpack
