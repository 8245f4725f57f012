// scrunpack source as a user runs it: packs that the real packer made from
// random lists, turned back into their folder and packed again, byte for
// byte; and crafted packs that no folder makes, which it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "format/pack_format.h"
#include "tests/pack_builder.h"
#include "tests/process.h"
#include "tests/temp_dir.h"

namespace scrpack {
namespace test {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

ToolRun unpack(const fs::path& dir, const std::vector<std::string>& arguments) {
  ToolOptions options;
  options.program = SCRUNPACK_BINARY;
  options.arguments = arguments;
  options.environment = {"LC_ALL=C"};
  return runTool(dir, options);
}

ToolRun pack(const fs::path& dir) {
  ToolOptions options;
  options.environment = {"LC_ALL=C"};
  return runTool(dir, options);
}

// A working directory for scrpack: the list's bytes and the files below
// data/, by their paths there.
struct Tree {
  std::string list;
  std::vector<std::pair<std::string, std::string>> files;
  std::string shown;  // the names, for a failure's message
};

// Lists of what trips a way back: capitals, subfolders, blank lines,
// missing and empty files, names listed twice, case twins and 40th-byte
// twins with bytes of their own, long and UTF-8 names, more than 31 names,
// CR LF and LF, a byte order mark, a 0x1A that ends the list.
class RandomTree {
 public:
  explicit RandomTree(uint32_t seed) : rng_(seed) {}

  Tree make() {
    Tree tree;
    std::vector<std::string> names;
    const int count = chance(25) ? pick(32, 40) : pick(1, 31);
    for (int i = 0; i < count; ++i) {
      std::string name = nextName(names);
      names.push_back(name);
      tree.shown += (i ? " | " : "") + name;
      if (name.empty() || chance(10) || made(tree, name)) continue;
      tree.files.emplace_back(name, contents());
    }
    if (chance(10)) tree.list += "\xEF\xBB\xBF";
    for (size_t i = 0; i < names.size(); ++i) {
      tree.list += names[i];
      if (i + 1 < names.size() || chance(70)) {
        tree.list += chance(50) ? "\r\n" : "\n";
      }
    }
    if (chance(5)) tree.list += "\x1A" + std::string("after the end\n");
    return tree;
  }

 private:
  bool chance(int percent) { return pick(1, 100) <= percent; }
  int pick(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng_);
  }
  template <size_t N>
  const char* any(const char* const (&pool)[N]) {
    return pool[static_cast<size_t>(pick(0, static_cast<int>(N) - 1))];
  }

  // Whether a file of |name| is made already, or cannot be (a file where
  // a folder is, or the reverse).
  static bool made(const Tree& tree, const std::string& name) {
    const auto fold = [](std::string s) {
      if (kWindows) {
        for (char& c : s) c = static_cast<char>(std::tolower(c));
      }
      return s;
    };
    const std::string folded = fold(name);
    for (const auto& file : tree.files) {
      const std::string other = fold(file.first);
      if (other == folded || other.rfind(folded + "/", 0) == 0 ||
          folded.rfind(other + "/", 0) == 0) {
        return true;
      }
    }
    return false;
  }

  std::string contents() {
    if (chance(10)) return std::string();
    std::string bytes(static_cast<size_t>(pick(1, 300)), '\0');
    for (char& c : bytes) c = static_cast<char>(pick(0, 255));
    return bytes;
  }

  std::string freshName() {
    static const char* const kFolders[] = {"pics/", "Pics/", "a b/",
                                           "sub/Deeper/", "caf\xC3\xA9/"};
    static const char* const kBases[] = {"sun",
                                         "Cat",
                                         "IMG_0001",
                                         "x",
                                         "Foto Sommer",
                                         "\xE6\x97\xA5\xE6\x9C\xAC",
                                         "\xC3\x89t\xC3\xA9",
                                         "na\xC3\xAFve",
                                         "dots.in.name"};
    static const char* const kExtensions[] = {".jpg", ".JPG", ".jpeg", ""};
    std::string name;
    if (chance(30)) name += any(kFolders);
    if (chance(20)) {
      // Long: cut to 39 bytes in the directory.
      name += "Long name of a picture taken on holiday " +
              std::to_string(pick(0, 99));
    } else {
      name += any(kBases);
      // A CR inside a name stays in it; Windows allows none in file names.
      if (!kWindows && chance(5)) name += "\rcr";
    }
    if (!kWindows && chance(5)) name += "\xE9";  // Latin-1
    return name + any(kExtensions);
  }

  std::string nextName(const std::vector<std::string>& earlier) {
    const int roll = pick(1, 100);
    if (roll <= 8) return std::string();
    if (earlier.empty() || roll > 40) return freshName();
    std::string name = earlier[static_cast<size_t>(
        pick(0, static_cast<int>(earlier.size()) - 1))];
    if (roll <= 18 || name.empty()) return name;  // listed again
    if (roll <= 30 && name.size() > kStoredNameBytes) {
      // A 40th-byte twin.
      return name.substr(0, kStoredNameBytes) + "-" + std::to_string(roll);
    }
    // A case twin, where case tells files apart.
    for (char& c : name) {
      if (c >= 'a' && c <= 'z' && chance(50)) {
        c = static_cast<char>(c - 'a' + 'A');
      } else if (c >= 'A' && c <= 'Z' && chance(50)) {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    return kWindows ? freshName() : name;
  }

  std::mt19937 rng_;
};

// Packs |tree|, writes its source and packs that again; the failure, or
// empty when the second pack is the first byte for byte.
std::string roundTrip(const Tree& tree) {
  TempDir original;
  original.write("data/flist", tree.list);
  for (const auto& file : tree.files) {
    original.write("data/" + file.first, file.second);
  }
  const ToolRun first = pack(original.path());
  if (first.exitCode > 1) return "scrpack failed: " + first.errors;
  TempDir source;
  const ToolRun written =
      unpack(original.path(), {"source", "-C", source.path().string()});
  if (written.exitCode != 0) return "source failed: " + written.errors;
  const ToolRun second = pack(source.path());
  if (second.exitCode > 1) return "scrpack failed again: " + second.errors;
  if (source.read("velkoscr") != original.read("velkoscr")) {
    return "the packs differ";
  }
  return std::string();
}

TEST(Source, RandomPacksComeBackByteForByte) {
  // Runs of scrpack spend most of their time in the final pause, so
  // several go at once.
  const char* cases = std::getenv("SCRPACK_SOURCE_CASES");
  const int kCases = cases ? std::atoi(cases) : kWindows ? 24 : 120;
  const unsigned kWorkers = 8;
  const char* given = std::getenv("SCRPACK_SOURCE_SEED");
  const uint32_t seed = given
                            ? static_cast<uint32_t>(std::strtoul(given, 0, 10))
                            : std::random_device()();
  std::mutex lock;
  std::vector<std::string> failures;
  int exact = 0;
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int i = static_cast<int>(w); i < kCases;
           i += static_cast<int>(kWorkers)) {
        const Tree tree = RandomTree(seed + static_cast<uint32_t>(i)).make();
        const std::string failure = roundTrip(tree);
        std::lock_guard<std::mutex> guard(lock);
        if (failure.empty()) {
          ++exact;
        } else {
          failures.push_back("case " + std::to_string(i) + ": " + failure +
                             "\n  names: " + tree.shown);
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::cout << "rebuilt " << exact << " of " << kCases
            << " random packs exactly (SCRPACK_SOURCE_SEED=" << seed << ")\n";
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  EXPECT_EQ(exact, kCases) << "SCRPACK_SOURCE_SEED=" << seed;
}

TEST(Source, NamesTheListCanHardlyHoldComeBack) {
  Tree marks;  // a first name that starts like a byte order mark
  marks.list =
      "\xEF\xBB\xBF\xEF\xBB\xBF"
      "bom.jpg\r\n\xFF\xFE.jpg\n";
  marks.files = {{"\xEF\xBB\xBF"
                  "bom.jpg",
                  "one"},
                 {"\xFF\xFE.jpg", "two"}};
  Tree folders;  // backslashes, dots and a folder's own name
  folders.list = "pics\\Cat.jpg\n./pics/dog.jpg\npics/\npics\n/lead.jpg\n";
  folders.files = {
      {"pics/Cat.jpg", "cat"}, {"pics/dog.jpg", "dog"}, {"lead.jpg", "lead"}};
  Tree zero;  // a zero byte ends the path, not the name
  zero.list = std::string("ab\0cd\nAB\0ef\nab\n", 16);
  zero.files = {{"ab", "ab"}};
  std::vector<Tree> trees = {marks, folders, zero};
  if (!kWindows) {
    Tree controls;  // a CR at a name's end stays there after CR CR CR LF
    controls.list = "cr\r\r\r\ntab\there.jpg\nmid\rdle\n";
    controls.files = {
        {"cr\r", "cr"}, {"tab\there.jpg", "tab"}, {"mid\rdle", "mid"}};
    trees.push_back(controls);
  }
  for (const Tree& tree : trees) {
    EXPECT_EQ(roundTrip(tree), "") << tree.list;
  }
}

class SourceRun : public ::testing::Test {
 protected:
  void writePack(const std::string& bytes) { dir_.write("velkoscr", bytes); }
  ToolRun source(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), {"source", "-C", "out"});
    return unpack(dir_.path(), arguments);
  }
  TempDir dir_;
};

TEST_F(SourceRun, RefusesPacksNoFolderMakes) {
  struct Case {
    const char* what;
    PackBuilder pack;
    const char* reason;  // part of the message
  };
  const std::string n40(40, 'n');
  const Case cases[] = {
      {"slot 0 used", PackBuilder().slot(0, "x", 1536, 1).data("a"),
       "slot 0 holds bytes"},
      {"out of order",
       PackBuilder().slot(1, "a", 1537, 1).slot(2, "b", 1536, 1).data("ab"),
       "slot 1 a: starts at byte 1537, leaving 1 bytes"},
      {"overlapping",
       PackBuilder().slot(1, "a", 1536, 2).slot(2, "b", 1537, 1).data("ab"),
       "slot 2 b: starts at byte 1537, inside the entry before it"},
      {"gap",
       PackBuilder().slot(1, "a", 1536, 1).slot(2, "b", 1540, 1).data("abcde"),
       "leaving 3 bytes before it"},
      {"empty slot between",
       PackBuilder().slot(1, "a", 1536, 1).slot(3, "b", 1537, 1).data("ab"),
       "slot 3 b: comes after the empty slot 2"},
      {"truncated", PackBuilder().slot(1, "a", 1536, 9).data("ab"),
       "truncated"},
      {"bytes after fewer than 31",
       PackBuilder().slot(1, "a", 1536, 1).data("abc"),
       "2 bytes follow the last entry"},
      {"name of 40 bytes", PackBuilder().slot(1, n40, 1536, 1).data("a"),
       "40th byte"},
      {"capital", PackBuilder().slot(1, "Sun.jpg", 1536, 1).data("a"),
       "lowers"},
      {"blank with bytes", PackBuilder().slot(1, "", 1536, 1).data("a"),
       "blank line"},
      {"folder with bytes", PackBuilder().slot(1, "pics/", 1536, 1).data("a"),
       "folder"},
      {"leaves data", PackBuilder().slot(1, "../x", 1536, 1).data("a"),
       "\"..\""},
      {"line feed", PackBuilder().slot(1, "a\nb", 1536, 1).data("a"),
       "line feed"},
      {"twins without a letter",
       PackBuilder().slot(1, "1.2", 1536, 1).slot(2, "1.2", 1537, 1).data("ab"),
       "slot 2 1.2: same file as slot 1"},
  };
  for (const Case& c : cases) {
    writePack(c.pack.bytes());
    fs::remove_all(dir_.path() / "out");
    fs::create_directory(dir_.path() / "out");
    const ToolRun run = source();
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_NE(run.errors.find(c.reason), std::string::npos)
        << c.what << ": " << run.errors;
    EXPECT_NE(run.errors.find("nothing written"), std::string::npos) << c.what;
    EXPECT_TRUE(fs::is_empty(dir_.path() / "out")) << c.what;
  }
}

TEST_F(SourceRun, WritesTheListLastAndKeepsToItsFolder) {
  dir_.write("data/flist", "Sun.JPG\npics/cat.jpg\n\nmissing.jpg\n");
  dir_.write("data/Sun.JPG", tinyJpeg());
  dir_.write("data/pics/cat.jpg", tinyJpeg(true));
  ASSERT_EQ(pack(dir_.path()).exitCode, 1);  // the blank and missing lines
  fs::create_directory(dir_.path() / "out");
  const ToolRun run = source({"-v"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::string lines = run.output;
  lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
  EXPECT_EQ(lines,
            "data/sun.jpg\ndata/pics/cat.jpg\ndata/missing.jpg\ndata/flist\n"
            "velkoscr: source in out/data (3 files, data/flist of 4 names); "
            "run scrpack in out to pack it again\n");
  EXPECT_EQ(readFile(dir_.path() / "out/data/flist"),
            "sun.jpg\npics/cat.jpg\n\nmissing.jpg\n");
  EXPECT_EQ(readFile(dir_.path() / "out/data/missing.jpg"), "");

  // Into an existing data/ only when asked to, and then exactly again.
  const ToolRun again = source();
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.errors.find("exists; --force"), std::string::npos)
      << again.errors;
  dir_.write("out/data/sun.jpg", "stale");
  dir_.write("out/data/flist", "stale\n");
  ASSERT_EQ(source({"--force"}).exitCode, 0);
  EXPECT_EQ(readFile(dir_.path() / "out/data/sun.jpg"), tinyJpeg());
  pack(dir_.path() / "out");
  EXPECT_EQ(readFile(dir_.path() / "out/velkoscr"),
            readFile(dir_.path() / "velkoscr"));
}

#ifndef _WIN32
TEST_F(SourceRun, NeverFollowsASymlinkOutOfItsFolder) {
  writePack(PackBuilder().slot(1, "a.jpg", 1536, 3).data("abc").bytes());
  fs::create_directories(dir_.path() / "out");
  fs::create_directories(dir_.path() / "elsewhere");
  fs::create_directory_symlink(dir_.path() / "elsewhere",
                               dir_.path() / "out/data");
  const ToolRun run = source({"--force"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("symlink"), std::string::npos) << run.errors;
  EXPECT_TRUE(fs::is_empty(dir_.path() / "elsewhere"));
}
#endif

TEST_F(SourceRun, CaseTwinsWithOtherBytes) {
  dir_.write("data/flist", "a.jpg\nA.jpg\n");
  dir_.write("data/a.jpg", "one");
  if (!kWindows) dir_.write("data/A.jpg", "two");
  pack(dir_.path());
  fs::create_directory(dir_.path() / "out");
  const ToolRun run = source();
  if (kWindows) {
    // One file on Windows: equal twins, one name listed twice.
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(readFile(dir_.path() / "out/data/flist"), "a.jpg\na.jpg\n");
    // Other bytes under names that differ in case cannot be two files.
    PackBuilder twins;
    twins.slot(1, "a.jpg", 1536, 3).slot(2, "a.jpg", 1539, 3).data("onetwo");
    writePack(twins.bytes());
    fs::remove_all(dir_.path() / "out");
    fs::create_directory(dir_.path() / "out");
    const ToolRun refused = source();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.errors.find("case does not tell files apart"),
              std::string::npos)
        << refused.errors;
    return;
  }
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(readFile(dir_.path() / "out/data/flist"), "a.jpg\nA.jpg\n");
  EXPECT_EQ(readFile(dir_.path() / "out/data/A.jpg"), "two");
}

}  // namespace
}  // namespace test
}  // namespace scrpack
