// scrunpack as a user runs it: on packs that the real packer made from
// generated trees, and on damaged packs built here. Outputs are checked as
// text and, for --json, by parsing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/json_value.h"
#include "tests/pack_builder.h"
#include "tests/process.h"
#include "tests/temp_dir.h"
#include "version.h"

namespace scrpack {
namespace test {
namespace {

namespace fs = std::filesystem;

// The bytes that hexadecimal digits give, two per byte.
std::string fromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Text as Linux gives it: Windows ends lines in CR LF.
std::string linuxLines(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

class Unpack : public ::testing::Test {
 protected:
  // Runs scrunpack in the test's directory, in the C locale unless
  // |environment| says otherwise.
  ToolRun unpackRaw(const std::vector<std::string>& arguments,
                    const std::string* input = nullptr,
                    const std::vector<std::string>& environment = {
                        "LC_ALL=C"}) {
    ToolOptions options;
    options.program = SCRUNPACK_BINARY;
    options.arguments = arguments;
    options.environment = environment;
    options.hasInput = input != nullptr;
    if (input) options.input = *input;
    return runTool(dir_.path(), options);
  }
  // The same with line ends as on Linux.
  ToolRun unpack(const std::vector<std::string>& arguments,
                 const std::string* input = nullptr,
                 const std::vector<std::string>& environment = {"LC_ALL=C"}) {
    ToolRun run = unpackRaw(arguments, input, environment);
    run.output = linuxLines(run.output);
    run.errors = linuxLines(run.errors);
    return run;
  }
  JsonValue json(const std::vector<std::string>& arguments, int exitCode) {
    const ToolRun run = unpack(arguments);
    EXPECT_EQ(run.exitCode, exitCode) << run.errors;
    JsonValue value;
    EXPECT_TRUE(JsonParser::parse(run.output, &value)) << run.output;
    return value;
  }
  void writePack(const std::string& bytes) { dir_.write("velkoscr", bytes); }

  TempDir dir_;
};

// A tree for the packer: listed name, file contents.
struct Listed {
  std::string name;
  std::string contents;
};

std::vector<Listed> sampleTree() {
  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>(i * 7 % 251);
  // Bytes after a picture's end are not the picture's: the decoder stops
  // at its end marker.
  return {{"Sun.JPG", tinyJpeg() + binary},
          {"pics/Cat.jpg", tinyJpeg()},
          {"caf\xE9.jpg", tinyJpeg(true) + std::string("\0\r\n\x1A", 4)},
          {"empty.jpg", ""},
          {"notes.txt", "plain text\n"}};
}

TEST_F(Unpack, RoundTripThroughThePacker) {
  const std::vector<Listed> tree = sampleTree();
  std::string list;
  for (const Listed& file : tree) {
    list += file.name + "\r\n";
    dir_.write("data/" + file.name, file.contents);
  }
  dir_.write("data/flist", list);
  // The pack is whole; only "empty.jpg" is said, as empty.
  const ToolRun packed = runTool(dir_.path());
  ASSERT_EQ(packed.exitCode, 1);
  EXPECT_EQ(packed.errors, "scrpack: empty.jpg: empty; packed with size 0\n");

  const char* stored[] = {"sun.jpg", "pics/cat.jpg", "caf\xE9.jpg", "empty.jpg",
                          "notes.txt"};
  const JsonValue entries = json({"list", "--json"}, 0);
  ASSERT_EQ(entries.items.size(), tree.size());
  int64_t offset = 1536;
  for (size_t i = 0; i < tree.size(); ++i) {
    const JsonValue& e = entries.items[i];
    EXPECT_EQ(e["slot"].number, static_cast<double>(i + 1));
    EXPECT_EQ(fromHex(e["name_hex"].text), stored[i]);
    EXPECT_EQ(e["offset"].number, static_cast<double>(offset));
    EXPECT_EQ(e["size"].number, static_cast<double>(tree[i].contents.size()));
    offset += static_cast<int64_t>(tree[i].contents.size());
  }
  const ToolRun listed = unpack({"list"});
  EXPECT_EQ(listed.exitCode, 0);
  EXPECT_NE(listed.output.find("   1       1536      70159  sun.jpg\n"),
            std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find("  \"caf\\xE9.jpg\"\n"), std::string::npos);

  // The pack is as the list says, but an empty entry and a text file are
  // no pictures.
  const ToolRun checked = unpack({"check", "--list", "."});
  EXPECT_EQ(checked.exitCode, 1) << checked.output;
  EXPECT_EQ(checked.output,
            "problem: slot 4 empty.jpg: empty (size 0)\n"
            "problem: slot 5 notes.txt: not a JPEG picture\n"
            "velkoscr: 5 entries, 2 problems, 0 warnings\n");
  const ToolRun sized = unpack({"list", "-l"});
  EXPECT_NE(sized.output.find("70159        8 x 8  sun.jpg\n"),
            std::string::npos)
      << sized.output;
  EXPECT_NE(sized.output.find("0            -  empty.jpg\n"), std::string::npos)
      << sized.output;

  fs::create_directory(dir_.path() / "out");
  const ToolRun extracted = unpack({"extract", "-C", "out"});
  EXPECT_EQ(extracted.exitCode, 0) << extracted.errors;
  for (size_t i = 0; i < tree.size(); ++i) {
    EXPECT_EQ(dir_.read(std::string("out/") + stored[i]), tree[i].contents)
        << stored[i];
  }
}

TEST_F(Unpack, CheckComparesWithTheListAsThePackerWouldPackNow) {
  dir_.write("data/flist", "a.jpg\nb.jpg\n");
  dir_.write("data/a.jpg", tinyJpeg());
  dir_.write("data/b.jpg", tinyJpeg(true));
  ASSERT_EQ(runTool(dir_.path()).exitCode, 0);
  EXPECT_EQ(unpack({"check", "--list", "."}).exitCode, 0);

  dir_.write("data/b.jpg", tinyJpeg());  // same size, other bytes
  dir_.write("data/flist", "a.jpg\nb.jpg\nnew.jpg\n");
  const JsonValue report = json({"check", "--json", "--list", "."}, 1);
  ASSERT_EQ(report["problems"].items.size(), 2u) << "one per difference";
  EXPECT_EQ(report["problems"].items[0]["slot"].number, 2);
  EXPECT_NE(
      report["problems"].items[0]["message"].text.find("different contents"),
      std::string::npos);
  EXPECT_NE(report["problems"].items[1]["message"].text.find(
                "missing entry for the listed file new.jpg"),
            std::string::npos);

  const ToolRun noList = unpack({"check", "--list", "nowhere"});
  EXPECT_EQ(noList.exitCode, 2);
  EXPECT_NE(noList.errors.find("cannot open the list file"), std::string::npos);
}

TEST_F(Unpack, ExitStatusesAndMessages) {
  const std::string sound =
      PackBuilder().slot(1, "a.jpg", 1536, 159).data(tinyJpeg()).bytes();
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const std::string* pack;  // null: no pack file
    int exitCode;
    const char* output;  // part of standard output or of standard error
  };
  const std::string warned = PackBuilder().slot(0, "zero", 0, 0).bytes();
  const std::string trailing = sound + "x";
  const std::string cut(1000, '\0');
  const Case cases[] = {
      {"sound", {"check"}, &sound, 0, "1 entry, 0 problems, 0 warnings"},
      {"warnings only", {"check"}, &warned, 0, "warning: slot 0 is not"},
      {"problem", {"check"}, &trailing, 1, "problem: 1 bytes after"},
      {"cut directory", {"check"}, &cut, 1, "the pack is truncated"},
      {"cut directory, list",
       {"list"},
       &cut,
       2,
       "scrunpack: velkoscr: shorter than the 1536-byte directory"},
      {"no pack",
       {"list", "other"},
       nullptr,
       2,
       "scrunpack: other: cannot open the pack"},
      {"no command", {}, nullptr, 2, "scrunpack: no command given"},
      {"bad option", {"list", "--bogus"}, nullptr, 2, "unknown option"},
      {"help", {"--help"}, nullptr, 0, "Usage: scrunpack list"},
      {"version", {"--version"}, nullptr, 0, "scrunpack "},
  };
  for (const Case& c : cases) {
    std::error_code error;
    fs::remove(dir_.path() / "velkoscr", error);
    if (c.pack) writePack(*c.pack);
    const ToolRun run = unpack(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
    EXPECT_NE((run.output + run.errors).find(c.output), std::string::npos)
        << c.what << ": " << run.output << run.errors;
  }
  EXPECT_EQ(unpack({"--version"}).output,
            std::string("scrunpack ") + kVersion + "\n");
}

TEST_F(Unpack, ListShowsNamesSafelyAndJsonKeepsTheirBytes) {
  const std::vector<std::string> names = {"\x1B]0;owned\x07", "q\"uote",
                                          "\xFF\x80", "", "tab\t.jpg"};
  PackBuilder builder;
  for (size_t i = 0; i < names.size(); ++i) {
    builder.slot(static_cast<int>(i + 1), names[i], 1536, 1);
  }
  writePack(builder.data("x").bytes());
  const ToolRun run = unpack({"list"});
  EXPECT_EQ(run.exitCode, 0);
  for (unsigned char c : run.output) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int{c};
  }
  const JsonValue entries = json({"list", "--json"}, 0);
  ASSERT_EQ(entries.items.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(fromHex(entries.items[i]["name_hex"].text), names[i]);
  }
}

// Extraction never writes outside its directory: each case packs one entry
// under a hostile name, and nothing may appear outside out/.
TEST_F(Unpack, ExtractRefusesNamesThatLeaveTheDirectory) {
  struct Case {
    std::string name;
    const char* setup;  // "link-dir", "link-file", "file-on-way", "exists"
    const char* message;
  };
  const Case cases[] = {
      {"/scrunpack-escape.jpg", "", "is an absolute path"},
      {"\\scrunpack-escape.jpg", "", "is an absolute path"},
      {"../escape.jpg", "", "\"..\" component"},
      {"a/../../escape.jpg", "", "\"..\" component"},
      {"sub\\..\\..\\escape.jpg", "", "\"..\" component"},
      {"C:escape.jpg", "", "drive letter"},
      {"c:\\escape.jpg", "", "drive letter"},
      {std::string("esc\0ape.jpg", 11), "", "zero byte"},
      {"", "", "the name is empty"},
      {"link/escape.jpg", "link-dir", "a symlink is on the way"},
      {"escape.jpg", "link-file", "a symlink is on the way"},
      {"file/x.jpg", "file-on-way", "in the way"},
      {"kept.jpg", "exists", "the file exists; --force replaces it"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path out = dir.path() / "out";
    fs::create_directories(out / "sub");
    dir.write("elsewhere/.keep", "");
    std::error_code error;
    if (std::string(c.setup) == "link-dir") {
      fs::create_directory_symlink(dir.path() / "elsewhere", out / "link",
                                   error);
    } else if (std::string(c.setup) == "link-file") {
      dir.write("elsewhere/escape.jpg", "old");
      fs::create_symlink(dir.path() / "elsewhere" / "escape.jpg",
                         out / "escape.jpg", error);
    } else if (std::string(c.setup) == "file-on-way") {
      dir.write("out/file", "a file");
    } else if (std::string(c.setup) == "exists") {
      dir.write("out/kept.jpg", "old");
    }
    if (error) {
      std::cout << "skipped " << c.setup << ": " << error.message() << "\n";
      continue;
    }
    dir.write("velkoscr", PackBuilder()
                              .slot(1, c.name, 1536, 3)
                              .slot(2, "fine.jpg", 1539, 2)
                              .data("newok")
                              .bytes());
    ToolOptions options;
    options.program = SCRUNPACK_BINARY;
    options.arguments = {"extract", "-C", "out"};
    const ToolRun run = runTool(dir.path(), options);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(dir.read("out/fine.jpg"), "ok") << "the others are extracted";
    EXPECT_FALSE(dir.exists("escape.jpg")) << c.message;
    EXPECT_FALSE(dir.exists("elsewhere/escape.jpg") &&
                 dir.read("elsewhere/escape.jpg") != "old")
        << c.message;
    EXPECT_FALSE(fs::exists("/scrunpack-escape.jpg"));
    if (std::string(c.setup) == "exists") {
      EXPECT_EQ(dir.read("out/kept.jpg"), "old");
      options.arguments.push_back("--force");
      EXPECT_EQ(runTool(dir.path(), options).exitCode, 0);
      EXPECT_EQ(dir.read("out/kept.jpg"), "new");
    }
  }
}

TEST_F(Unpack, ExtractNamedEntriesAndReportDuplicatesAndDamage) {
  writePack(PackBuilder()
                .slot(1, "pics/a.jpg", 1536, 1)
                .slot(2, "pics\\a.jpg", 1537, 1)  // the same path
                .slot(3, "b.jpg", 1538, 1)
                .slot(4, "far.jpg", 9000, 1)
                .data("12345")
                .bytes());
  const ToolRun all = unpack({"extract"});
  EXPECT_EQ(all.exitCode, 1);
  EXPECT_EQ(dir_.read("pics/a.jpg"), "1") << "the first wins";
  EXPECT_NE(all.errors.find("slot 2 pics\\a.jpg: not extracted: same path "
                            "as slot 1"),
            std::string::npos)
      << all.errors;
  EXPECT_NE(all.errors.find("slot 4 far.jpg: not extracted: the entry lies "
                            "outside"),
            std::string::npos)
      << all.errors;
  EXPECT_EQ(dir_.read("b.jpg"), "3");

  fs::create_directory(dir_.path() / "named");
  const ToolRun named =
      unpack({"extract", "velkoscr", "-C", "named", "B.JPG", "gone.jpg"});
  EXPECT_EQ(named.exitCode, 1);
  EXPECT_EQ(named.errors, "scrunpack: gone.jpg: no such entry in velkoscr\n");
  EXPECT_EQ(dir_.read("named/b.jpg"), "3");
  EXPECT_FALSE(dir_.exists("named/pics"));

  const ToolRun noDir = unpack({"extract", "-C", "missing"});
  EXPECT_EQ(noDir.exitCode, 2);
  EXPECT_NE(noDir.errors.find("scrunpack: missing: cannot open the directory"),
            std::string::npos);
}

// Every entry that a lookup by its own name does not reach is a problem:
// names the packer stored alike (case, a 40th byte) and, in a pack made
// elsewhere, stored capitals that a lookup lowers onto a later name.
TEST_F(Unpack, CheckReportsEveryEntryThatALookupMisses) {
  const std::string x39(39, 'x');
  {
    SCOPED_TRACE("packed by scrpack");
    dir_.write("data/flist",
               "photo.jpg\nPHOTO.JPG\n" + x39 + "\n" + x39 + "1\n");
    for (const std::string& name :
         std::vector<std::string>{"photo.jpg", "PHOTO.JPG", x39, x39 + "1"}) {
      dir_.write("data/" + name, jpegLike(name));
    }
    runTool(dir_.path());
    const ToolRun run = unpack({"check"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("problem: slot 2 photo.jpg: same name as slot "
                              "1; a reader finds only slot 1"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("problem: slot 4 " + x39 +
                              ": same name as slot 3; a reader finds only "
                              "slot 3"),
              std::string::npos)
        << run.output;
  }
  {
    SCOPED_TRACE("made elsewhere");
    writePack(PackBuilder()
                  .slot(1, "Photo.jpg", 1536, 4)
                  .slot(2, "photo.jpg", 1540, 4)
                  .data(jpegLike("") + jpegLike(""))
                  .bytes());
    const ToolRun run = unpack({"check"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("problem: slot 1 Photo.jpg: looked up, its "
                              "name leads to slot 2"),
              std::string::npos)
        << run.output;
  }
}

// Extraction never replaces a file that it wrote itself, --force or not:
// on a file system that ignores case (Windows), "PHOTO.JPG" leads to the
// "photo.jpg" of slot 1, which stays. A file that was there before the
// run is still replaced with --force.
TEST_F(Unpack, ExtractNeverReplacesAFileItWrote) {
  writePack(PackBuilder()
                .slot(1, "photo.jpg", 1536, 1)
                .slot(2, "PHOTO.JPG", 1537, 1)
                .data("12")
                .bytes());
  fs::create_directory(dir_.path() / "out");
  dir_.write("out/photo.jpg", "from before");
  const ToolRun run = unpack({"extract", "-C", "out", "--force"});
  EXPECT_EQ(dir_.read("out/photo.jpg"), "1");
#ifdef _WIN32
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "scrunpack: slot 2 PHOTO.JPG: not extracted: an earlier entry "
            "was written to that file, which wins\n");
#else
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(dir_.read("out/PHOTO.JPG"), "2");
#endif
}

// Every file goes through a temporary name; the parts that dead runs left
// in a folder are removed by the next run that writes there, and nothing
// but the entries stays.
TEST_F(Unpack, ExtractLeavesOnlyTheEntriesAndClearsDeadRunsParts) {
  writePack(PackBuilder()
                .slot(1, "a.jpg", 1536, 1)
                .slot(2, "sub/b.jpg", 1537, 1)
                .data("12")
                .bytes());
  dir_.write("out/.a.jpg.99-0.scrunpack-part", "a dead run's");
  dir_.write("out/sub/.b.jpg.99-3.scrunpack-part", "a dead run's");
  dir_.write("out/.a.jpg.scrunpack-part", "no part of ours");
  dir_.write("out/b.jpg", "from before");
  const ToolRun run = unpack({"extract", "-C", "out", "--force"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  std::vector<std::string> left;
  for (const auto& entry :
       fs::recursive_directory_iterator(dir_.path() / "out")) {
    left.push_back(
        fs::relative(entry.path(), dir_.path() / "out").generic_string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".a.jpg.scrunpack-part", "a.jpg",
                                            "b.jpg", "sub", "sub/b.jpg"}));
  EXPECT_EQ(dir_.read("out/sub/b.jpg"), "2");
  EXPECT_EQ(dir_.read("out/b.jpg"), "from before");
}

// A pack from standard input longer than any one read of it comes whole.
TEST_F(Unpack, StandardInputPackComesWholeAcrossManyReads) {
  std::string contents;
  for (int i = 0; i < (3 << 20) + 17; ++i) {
    contents += static_cast<char>(i * 13 % 251);
  }
  const std::string input =
      PackBuilder()
          .slot(1, "big.jpg", 1536, static_cast<int32_t>(contents.size()))
          .data(contents)
          .bytes();
  const ToolRun run = unpackRaw({"extract", "-O", "-"}, &input);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(run.output == contents) << "the bytes differ";
}

// A pack with a line end and a zero byte among its contents, and a name
// that is UTF-8.
const std::string kSun = "SUN\n!";
const std::string kCat = "cat";
const std::string kCafe("\xFF\x00", 2);

std::string threeEntries() {
  return PackBuilder()
      .slot(1, "sun.jpg", 1536, 5)
      .slot(2, "pics/cat.jpg", 1541, 3)
      .slot(3, "caf\xC3\xA9.jpg", 1544, 2)
      .data(kSun + kCat + kCafe)
      .bytes();
}

std::string usageError(const std::string& error) {
  return "scrunpack: " + error +
         "\nTry 'scrunpack --help' for more information.\n";
}

// A command as users type it: arguments, standard input, and all of
// standard output and standard error with the exit status.
struct CommandCase {
  std::vector<std::string> arguments;
  const std::string* input;  // standard input; null for none
  int exitCode;
  std::string output;
  std::string errors;
  bool binary;  // standard output compared byte for byte, CRs included
};

class UnpackCommand : public Unpack {
 protected:
  void SetUp() override { writePack(pack_); }
  void runCases(const std::vector<CommandCase>& cases) {
    for (const CommandCase& c : cases) {
      std::string shown;
      for (const std::string& a : c.arguments) shown += " " + a;
      const ToolRun run = unpackRaw(c.arguments, c.input);
      EXPECT_EQ(run.exitCode, c.exitCode) << shown;
      EXPECT_EQ(c.binary ? run.output : linuxLines(run.output), c.output)
          << shown;
      EXPECT_EQ(linuxLines(run.errors), c.errors) << shown;
    }
  }

  const std::string pack_ = threeEntries();
  const std::string empty_ = PackBuilder().bytes();
  const std::string nothing_;
  const std::string tooShort_ =
      "scrunpack: standard input: shorter than the 1536-byte directory of a "
      "pack\n";
};

TEST_F(UnpackCommand, List) {
  const std::string listing =
      "slot     offset       size  name\n"
      "   1       1536          5  sun.jpg\n"
      "   2       1541          3  pics/cat.jpg\n"
      "   3       1544          2  \"caf\\xC3\\xA9.jpg\"\n"
      "total                   10  3 entries\n";
  runCases({
      {{"list"}, nullptr, 0, listing, "", false},
      {{"l", "--", "velkoscr"}, nullptr, 0, listing, "", false},
      {{"list", "-"}, &pack_, 0, listing, "", false},
      {{"list", "-f", "-"}, &pack_, 0, listing, "", false},
      {{"list", "--file=velkoscr"}, nullptr, 0, listing, "", false},
      {{"list", "-"},
       &empty_,
       0,
       "slot     offset       size  name\n"
       "total                    0  0 entries\n",
       "",
       false},
      {{"list", "--json", "-"}, &empty_, 0, "[]\n", "", false},
      {{"list", "-"}, &nothing_, 2, "", tooShort_, false},
      {{"list", "a", "b"},
       nullptr,
       2,
       "",
       usageError("list takes one pack, not 'b'"),
       false},
      {{"list", "-f", "velkoscr", "x"},
       nullptr,
       2,
       "",
       usageError("list takes one pack, not 'x'"),
       false},
      {{"list", "--json=1"},
       nullptr,
       2,
       "",
       usageError("--json takes no value"),
       false},
      {{"list", "-O"},
       nullptr,
       2,
       "",
       usageError("unknown option '-O' for list"),
       false},
      {{"--json", "list"},
       nullptr,
       2,
       "",
       usageError(
           "the command (list, check, extract, sheet or show) comes before "
           "'--json'"),
       false},
  });
}

TEST_F(UnpackCommand, Check) {
  const std::string sound =
      "standard input: 0 entries, 0 problems, 0 warnings\n";
  runCases({
      {{"check", "-"}, &empty_, 0, sound, "", false},
      {{"t", "--", "-"}, &empty_, 0, sound, "", false},
      {{"t", "--json", "-"},
       &empty_,
       0,
       "{\n  \"pack\": \"-\",\n  \"entries\": 0,\n  \"problems\": [],\n"
       "  \"warnings\": []\n}\n",
       "",
       false},
      {{"check", "-"},
       &nothing_,
       1,
       "problem: the pack is truncated: shorter than its 1536-byte "
       "directory\nstandard input: 0 entries, 1 problem, 0 warnings\n",
       "",
       false},
      {{"check", "--list"},
       nullptr,
       2,
       "",
       usageError("--list needs DIR"),
       false},
      {{"check", "-C", "x"},
       nullptr,
       2,
       "",
       usageError("unknown option '-C' for check"),
       false},
  });
}

TEST_F(UnpackCommand, Extract) {
  runCases({
      {{"x", "-O", "velkoscr", "sun.jpg"}, nullptr, 0, kSun, "", true},
      {{"extract", "velkoscr", "c*", "--stdout", "S*"},
       nullptr,
       0,
       kSun + kCafe,
       "",
       true},
      {{"x", "-O", "-f", "velkoscr", "*.jpg"},
       nullptr,
       0,
       kSun + kCat + kCafe,
       "",
       true},
      {{"x", "-", "-O", "pics"}, &pack_, 0, kCat, "", true},
      {{"x", "-Ovf", "-", "*"},
       &pack_,
       0,
       kSun + kCat + kCafe,
       "sun.jpg\npics/cat.jpg\n\"caf\\xC3\\xA9.jpg\"\n",
       true},
      {{"x", "-O", "velkoscr", "*.png", "sun.jpg"},
       nullptr,
       1,
       kSun,
       "scrunpack: *.png: no such entry in velkoscr\n",
       true},
      {{"x", "-O", "velkoscr", "\\*"},
       nullptr,
       1,
       "",
       "scrunpack: \\*: no such entry in velkoscr\n",
       true},
      {{"extract", "--", "velkoscr", "-O"},
       nullptr,
       1,
       "",
       "scrunpack: -O: no such entry in velkoscr\n",
       false},
      {{"x", "sun.jpg"},
       nullptr,
       2,
       "",
       "scrunpack: sun.jpg: cannot open the pack; it is an entry of "
       "velkoscr: scrunpack extract velkoscr sun.jpg\n",
       false},
      {{"x", "-O", "P*S", "--", "-q"},
       nullptr,
       2,
       "",
       "scrunpack: P*S: cannot open the pack; it is an entry of velkoscr: "
       "scrunpack extract velkoscr -- P*S -q\n",
       false},
      {{"x", "-"}, &nothing_, 2, "", tooShort_, false},
      {{"x", "--stdout=yes"},
       nullptr,
       2,
       "",
       usageError("--stdout takes no value"),
       false},
      {{"x", "-Q"},
       nullptr,
       2,
       "",
       usageError("unknown option '-Q' for extract"),
       false},
      {{"x", "-C"}, nullptr, 2, "", usageError("-C needs DIR"), false},
  });
}

// A NAME given where the pack goes: a hint when it is no pack, the pack
// when it is one.
TEST_F(Unpack, ANameInThePacksPlaceGetsTheRightCommand) {
  writePack(threeEntries());
  dir_.write("sun.jpg", jpegLike(std::string(2000, 'x')));
  const ToolRun picture = unpack({"x", "sun.jpg", "pics"});
  EXPECT_EQ(picture.exitCode, 2);
  EXPECT_EQ(picture.errors,
            "scrunpack: sun.jpg: not a pack; it is an entry of velkoscr: "
            "scrunpack extract velkoscr sun.jpg pics\n");
  EXPECT_FALSE(dir_.exists("pics"));

  dir_.write("sun.jpg",
             PackBuilder().slot(1, "in.jpg", 1536, 2).data("ok").bytes());
  const ToolRun pack = unpack({"x", "sun.jpg"});
  EXPECT_EQ(pack.exitCode, 0) << pack.errors;
  EXPECT_EQ(dir_.read("in.jpg"), "ok");
}

// The bytes of a large entry through a pipe and back, as a viewer gets
// them.
TEST_F(Unpack, StandardOutputCarriesTheEntriesBytes) {
  const std::vector<Listed> tree = sampleTree();
  std::string list;
  std::string all;
  for (const Listed& file : tree) {
    list += file.name + "\n";
    dir_.write("data/" + file.name, file.contents);
    all += file.contents;
  }
  dir_.write("data/flist", list);
  // Whole all the same; "empty.jpg" is said as empty.
  ASSERT_EQ(runTool(dir_.path()).exitCode, 1);
  const std::string pack = dir_.read("velkoscr");

  ToolRun run = unpackRaw({"extract", "-O", "velkoscr", "SUN.JPG"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, tree[0].contents);
  run = unpackRaw({"x", "-O", "-"}, &pack);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, all) << "every entry, in slot order";
  run = unpackRaw({"x", "-O", "-", "caf?.jpg", "*/*"}, &pack);
  EXPECT_EQ(run.output, tree[1].contents + tree[2].contents);
}

TEST_F(Unpack, ExtractNamesEachFileWrittenOnlyWithVerbose) {
  writePack(threeEntries());
  for (const char* out : {"loud", "quiet", "last"}) {
    fs::create_directory(dir_.path() / out);
  }
  ToolRun run = unpack({"x", "-v", "-C", "loud", "velkoscr", "*"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, "sun.jpg\npics/cat.jpg\n\"caf\\xC3\\xA9.jpg\"\n");
  EXPECT_EQ(dir_.read("loud/pics/cat.jpg"), kCat);
  run = unpack({"extract", "-q", "-C", "quiet"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(dir_.read("quiet/sun.jpg"), kSun);
  run = unpack({"extract", "-vq", "-C", "last"});
  EXPECT_EQ(run.output, "") << "the last of -v and -q counts";
  run = unpack({"extract", "-q", "-C", "last", "-f", "velkoscr", "sun.jpg"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            "scrunpack: slot 1 sun.jpg: not extracted: the file exists; "
            "--force replaces it\n")
      << "errors still show";
}

// Every name's bytes come back from the JSON, and its text is what a JSON
// tool should show.
TEST_F(Unpack, JsonNamesRoundTrip) {
  const std::vector<std::string> names = {"caf\xC3\xA9.jpg",
                                          "ol\xE9.jpg",
                                          "\xE6\x97\xA5\xE6\x9C\xAC.jpg",
                                          "\xF0\x9F\x98\x80",
                                          "\xE2\x80\xAEgpj.exe",
                                          "\xC2\x9B"
                                          "2J",
                                          "\xC0\xAF.jpg",
                                          "\xED\xA0\x80",
                                          "",
                                          "q\"uote\\",
                                          "tab\t\x01\x7F",
                                          std::string("n\0l", 3)};
  PackBuilder builder;
  for (size_t i = 0; i < names.size(); ++i) {
    builder.slot(static_cast<int>(i + 1), names[i], 1536, 0);
  }
  writePack(builder.bytes());
  const ToolRun run = unpack({"list", "--json"});
  ASSERT_EQ(run.exitCode, 0);
  JsonValue entries;
  ASSERT_TRUE(JsonParser::parse(run.output, &entries)) << run.output;
  ASSERT_EQ(entries.items.size(), names.size());
  // The text: the name's own UTF-8 where it is UTF-8, else a character per
  // byte.
  const std::vector<std::string> texts = {"caf\xC3\xA9.jpg",
                                          "ol\xC3\xA9.jpg",
                                          "\xE6\x97\xA5\xE6\x9C\xAC.jpg",
                                          "\xF0\x9F\x98\x80",
                                          "\xE2\x80\xAEgpj.exe",
                                          "\xC2\x9B"
                                          "2J",
                                          "\xC3\x80\xC2\xAF.jpg",
                                          "\xC3\xAD\xC2\xA0\xC2\x80",
                                          "",
                                          "q\"uote\\",
                                          "tab\t\x01\x7F",
                                          std::string("n\0l", 3)};
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(fromHex(entries.items[i]["name_hex"].text), names[i]) << i;
    EXPECT_EQ(entries.items[i]["name"].text, texts[i]) << i;
  }
  EXPECT_EQ(run.output.find('\x1B'), std::string::npos);

#ifndef _WIN32
  // The same through Python's own parser.
  dir_.write("list.json", run.output);
  dir_.write("check.py",
             "import json, sys\n"
             "for e in json.load(open('list.json')):\n"
             "    raw = bytes.fromhex(e['name_hex'])\n"
             "    try:\n"
             "        text = raw.decode('utf-8')\n"
             "    except UnicodeDecodeError:\n"
             "        text = raw.decode('latin-1')\n"
             "    print(e['slot'], raw.hex(), text == e['name'])\n");
  ToolOptions python;
  python.program = "/usr/bin/python3";
  python.arguments = {"check.py"};
  const ToolRun parsed = runTool(dir_.path(), python);
  ASSERT_EQ(parsed.exitCode, 0) << parsed.errors;
  std::string expected;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string hex;
    for (unsigned char b : names[i]) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02x", b);
      hex += pair;
    }
    expected += std::to_string(i + 1) + " " + hex + " True\n";
  }
  EXPECT_EQ(parsed.output, expected);
#endif
}

#ifndef _WIN32
// A UTF-8 locale shows UTF-8 names as their characters; controls,
// reordering marks and bytes that are not UTF-8 stay escaped, and the C
// locale escapes every byte above 0x7E.
TEST_F(Unpack, NamesShowAsCharactersInAUtf8Locale) {
  writePack(PackBuilder()
                .slot(1, "caf\xC3\xA9.jpg", 1536, 0)
                .slot(2, "\xE6\x97\xA5\xE6\x9C\xAC.jpg", 1536, 0)
                .slot(3, "\xE2\x80\xAEgpj.exe", 1536, 0)
                .slot(4,
                      "\xC2\x9B"
                      "2J",
                      1536, 0)
                .slot(5, "ol\xE9.jpg", 1536, 0)
                .bytes());
  const std::string rows =
      "   1       1536          0  %s\n"
      "   2       1536          0  %s\n"
      "   3       1536          0  %s\n"
      "   4       1536          0  %s\n"
      "   5       1536          0  %s\n";
  const auto listing = [&rows](const std::vector<std::string>& shown) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, rows.c_str(), shown[0].c_str(),
                  shown[1].c_str(), shown[2].c_str(), shown[3].c_str(),
                  shown[4].c_str());
    return "slot     offset       size  name\n" + std::string(buffer) +
           "total                    0  5 entries\n";
  };
  const std::vector<std::string> escaped = {
      "\"\\xE2\\x80\\xAEgpj.exe\"", "\"\\xC2\\x9B2J\"", "\"ol\\xE9.jpg\""};
  const std::vector<std::string> utf8 = {"caf\xC3\xA9.jpg",
                                         "\xE6\x97\xA5\xE6\x9C\xAC.jpg"};
  const std::vector<std::string> c = {"\"caf\\xC3\\xA9.jpg\"",
                                      "\"\\xE6\\x97\\xA5\\xE6\\x9C\\xAC.jpg\""};
  ToolRun run = unpack({"list"}, nullptr, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(run.output,
            listing({utf8[0], utf8[1], escaped[0], escaped[1], escaped[2]}));
  run = unpack({"list"}, nullptr, {"LC_ALL=C"});
  EXPECT_EQ(run.output,
            listing({c[0], c[1], escaped[0], escaped[1], escaped[2]}));

  run = unpack({"check"}, nullptr, {"LC_ALL=C.UTF-8"});
  EXPECT_NE(run.output.find("slot 1 caf\xC3\xA9.jpg: "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("slot 3 \"\\xE2\\x80\\xAEgpj.exe\": "),
            std::string::npos)
      << run.output;
  run = unpack({"check"}, nullptr, {"LC_ALL=C"});
  EXPECT_NE(run.output.find("slot 1 " + c[0] + ": "), std::string::npos)
      << run.output;
}

// -O never writes pictures to a terminal; list still does its work there.
TEST_F(Unpack, StandardOutputOnATerminalIsRefused) {
  writePack(threeEntries());
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* onTerminal;
    const char* errors;
  };
  const Case cases[] = {
      {{"x", "-O", "velkoscr", "sun.jpg"},
       2,
       "",
       "scrunpack: standard output is a terminal: -O writes the bytes of "
       "pictures; pipe them into a program or redirect them to a file\n"},
      {{"list"}, 0, "pics/cat.jpg", ""},
  };
  for (const Case& c : cases) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    TempDir errorsDir;
    const fs::path errorsPath = errorsDir.path() / "stderr";
    ToolOptions options;
    options.program = SCRUNPACK_BINARY;
    options.arguments = c.arguments;
    options.environment = {"LC_ALL=C"};
    ToolCommand command(options);
    const pid_t pid = ::fork();
    if (pid == 0) {
      command.execInChild(
          dir_.path(), ::open("/dev/null", O_RDONLY), terminal,
          ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    }
    ::close(terminal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::string shown;
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) {
      shown.append(buffer, static_cast<size_t>(n));
    }
    ::close(master);
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    EXPECT_NE(shown.find(c.onTerminal), std::string::npos) << shown;
    if (*c.onTerminal == '\0') {
      EXPECT_EQ(shown, "");
    }
    EXPECT_EQ(errorsDir.read("stderr"), c.errors);
  }
}
#endif

#ifndef _WIN32
// A FIFO with no writer as the pack: every command refuses it at once
// instead of waiting for a writer.
TEST_F(Unpack, AFifoAsThePackIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo((dir_.path() / "velkoscr").c_str(), 0600), 0);
  for (const char* command : {"list", "check", "extract"}) {
    const ToolRun run = unpack({command});
    EXPECT_EQ(run.exitCode, 2) << command;
    EXPECT_NE(run.errors.find("velkoscr: cannot open the pack (not a file)"),
              std::string::npos)
        << command << ": " << run.errors;
  }
}
#endif

}  // namespace
}  // namespace test
}  // namespace scrpack
