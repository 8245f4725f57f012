// scrunpack as a user runs it: on packs that the real packer made from
// generated trees, and on damaged packs built here. Outputs are checked as
// text and, for --json, by parsing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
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

#include "reader/pack_reader.h"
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
  // Reads two digits at a time in base 16, so "41" gives the byte 0x41; the loop stops when fewer
  // than two digits remain, so a lone last digit is dropped, and a pair that is not hexadecimal
  // makes std::stoi throw, which fails the test.
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Text as Linux gives it: Windows ends lines in CR LF.
std::string linuxLines(std::string text) {
  // Every CR goes, not only those before an LF, so a lone CR inside output vanishes too;
  // comparisons of raw bytes therefore go through unpackRaw, which leaves output untouched.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Each test gets its own TempDir as working directory; commands given no pack read the file
// velkoscr in it, which writePack and the packer both produce.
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
    // hasInput tells "no standard input" from "empty standard input", so an empty string such as
    // nothing_ is still fed to the tool as zero bytes.
    options.hasInput = input != nullptr;
    if (input) options.input = *input;
    // The tool runs with dir_ as its directory, so relative packs, -C folders and list folders
    // such as "." resolve inside the test's own tree.
    return runTool(dir_.path(), options);
  }
  // The same with line ends as on Linux.
  ToolRun unpack(const std::vector<std::string>& arguments,
                 const std::string* input = nullptr,
                 const std::vector<std::string>& environment = {"LC_ALL=C"}) {
    // Both streams are normalised, so expected text is written once with LF endings and holds on
    // Windows as on Linux.
    ToolRun run = unpackRaw(arguments, input, environment);
    run.output = linuxLines(run.output);
    run.errors = linuxLines(run.errors);
    return run;
  }
  // Runs a command whose standard output must be JSON; a wrong exit status or unparsable output is
  // recorded as a failure, but the parsed, possibly empty, value is still returned, so callers
  // follow with ASSERTs on its size.
  JsonValue json(const std::vector<std::string>& arguments, int exitCode) {
    const ToolRun run = unpack(arguments);
    EXPECT_EQ(run.exitCode, exitCode) << run.errors;
    JsonValue value;
    EXPECT_TRUE(JsonParser::parse(run.output, &value)) << run.output;
    return value;
  }
  // Writes the pack under the name the tool reads by default, replacing any earlier one.
  void writePack(const std::string& bytes) { dir_.write("velkoscr", bytes); }

  // Fresh for each test and used by every helper above; tests that need one tree per case make
  // nested TempDirs instead.
  TempDir dir_;
};

// A tree for the packer: listed name, file contents.
struct Listed {
  std::string name;
  std::string contents;
};

// Five files that cover an entry with bytes past the picture's end, one in a folder, a name byte
// above 0x7F, an empty file and a file that is no picture; the names mix cases so that the stored
// lowering shows.
std::vector<Listed> sampleTree() {
  std::string binary;
  // i*7 % 251 with 251 prime and 7 coprime to it gives every byte value from 0 to 250; Sun.JPG is
  // then 159 + 70000 = 70159 bytes, the size the listing checks.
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
  // Each name ends in CR LF, so the packer is shown to read a list with Windows line ends.
  for (const Listed& file : tree) {
    list += file.name + "\r\n";
    dir_.write("data/" + file.name, file.contents);
  }
  // data/flist is the list the packer reads and that check --list compares the pack with.
  dir_.write("data/flist", list);
  // The pack is whole; only "empty.jpg" is said, as empty.
  const ToolRun packed = runTool(dir_.path());
  ASSERT_EQ(packed.exitCode, 1);
  EXPECT_EQ(packed.errors, "scrpack: empty.jpg: empty; packed with size 0\n");

  // The names as stored: ASCII capitals lowered, every other byte, including the one above 0x7F,
  // kept as listed.
  const char* stored[] = {"sun.jpg", "pics/cat.jpg", "caf\xE9.jpg", "empty.jpg",
                          "notes.txt"};
  const JsonValue entries = json({"list", "--json"}, 0);
  // ASSERT rather than EXPECT, since the loop below indexes items by the tree's size.
  ASSERT_EQ(entries.items.size(), tree.size());
  // The first entry starts right after the 1536-byte directory and each later one follows the one
  // before: sun.jpg at 1536, pics/cat.jpg at 1536 + 70159 = 71695, and so on.
  int64_t offset = 1536;
  for (size_t i = 0; i < tree.size(); ++i) {
    const JsonValue& e = entries.items[i];
    // Slots are numbered from 1, since slot 0 is the 48 bytes the packer leaves zero; 1536 / 48
    // gives 32 slots, of which 31 can hold entries.
    EXPECT_EQ(e["slot"].number, static_cast<double>(i + 1));
    EXPECT_EQ(fromHex(e["name_hex"].text), stored[i]);
    EXPECT_EQ(e["offset"].number, static_cast<double>(offset));
    EXPECT_EQ(e["size"].number, static_cast<double>(tree[i].contents.size()));
    offset += static_cast<int64_t>(tree[i].contents.size());
  }
  const ToolRun listed = unpack({"list"});
  EXPECT_EQ(listed.exitCode, 0);
  // Columns are right-aligned: the slot in 4 characters, offset and size in 11 each, then two
  // spaces before the name.
  EXPECT_NE(listed.output.find("   1       1536      70159  sun.jpg\n"),
            std::string::npos)
      << listed.output;
  // In the C locale a name with a byte above 0x7F is shown quoted, with that byte as a \x escape.
  EXPECT_NE(listed.output.find("  \"caf\\xE9.jpg\"\n"), std::string::npos);

  // The pack is as the list says, but an empty entry and a text file are
  // no pictures.
  const ToolRun checked = unpack({"check", "--list", "."});
  EXPECT_EQ(checked.exitCode, 1) << checked.output;
  EXPECT_EQ(checked.output,
            "problem: slot 4 empty.jpg: empty (size 0)\n"
            "problem: slot 5 notes.txt: not a JPEG picture\n"
            "velkoscr: 5 entries, 2 problems, 0 warnings\n");
  // -l puts the picture's width and height before the name, and a dash where there is no picture.
  const ToolRun sized = unpack({"list", "-l"});
  EXPECT_NE(sized.output.find("70159        8 x 8  sun.jpg\n"),
            std::string::npos)
      << sized.output;
  EXPECT_NE(sized.output.find("0            -  empty.jpg\n"), std::string::npos)
      << sized.output;

  // -C names the output directory; entries land there under their stored, lowered names.
  fs::create_directory(dir_.path() / "out");
  const ToolRun extracted = unpack({"extract", "-C", "out"});
  EXPECT_EQ(extracted.exitCode, 0) << extracted.errors;
  for (size_t i = 0; i < tree.size(); ++i) {
    // Each extracted file must equal its source byte for byte, including bytes past a picture's
    // end and the zero, CR, LF and 0x1A bytes of the third file.
    EXPECT_EQ(dir_.read(std::string("out/") + stored[i]), tree[i].contents)
        << stored[i];
  }
}

// UTF-8 names keep their bytes on the whole road, on every system and in a
// single-byte locale (code page 1252 under wine): the pack stores them as
// UTF-8 lowered in A-Z, a reader and check find them by the listed name,
// and extract writes them under the same characters, as do a pack, a
// folder and a sheet named in them on the command line.
TEST_F(Unpack, Utf8NamesKeepTheirBytesFromTheListToTheExtractedFiles) {
  // Pairs the name as written in the list with the bytes the pack must hold for it.
  struct Name {
    const char* listed;
    const char* stored;
  };
  // Only A-Z is lowered, so the bytes of other characters pass unchanged; the last name is 48
  // bytes long and is stored as its first 39, the cut the packer warns about below.
  const Name names[] = {
      {"caf\xC3\xA9.jpg", "caf\xC3\xA9.jpg"},
      {"CAF\xC3\x89"
       "2.jpg",
       "caf\xC3\x89"
       "2.jpg"},  // É is no A-Z
      {"\xE6\x97\xA5\xE6\x9C\xAC.jpg", "\xE6\x97\xA5\xE6\x9C\xAC.jpg"},
      {"\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE/\xD0\x94\xD0\xBE\xD0\xBC.JPG",
       "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE/\xD0\x94\xD0\xBE\xD0\xBC.jpg"},
      {"holiday/beach/sunset_over_the_sea_2024_final.jpg",
       "holiday/beach/sunset_over_the_sea_2024_"},
  };
  // fs::u8path reads the string as UTF-8, so these paths name the same characters through Windows'
  // wide-character file names as through POSIX byte names.
  const auto at = [this](const std::string& utf8) {
    return dir_.path() / fs::u8path(utf8);
  };
  std::string list;
  for (const Name& name : names) {
    list += std::string(name.listed) + "\r\n";
    // Creates the folder part of names that have one before the file is written.
    fs::create_directories(
        at(std::string("data/") + name.listed).parent_path());
    // Each file's contents are a picture followed by its own listed name, so every extracted file
    // can be told apart.
    writeFile(at(std::string("data/") + name.listed), tinyJpeg() + name.listed);
  }
  dir_.write("data/flist", list);
  // The packer and later commands run in a Latin-1 locale, where lowering by the locale could
  // change bytes above 0x7F; the stored names checked below show that only A-Z changed.
  const std::vector<std::string> latin1 = {"LC_ALL=en_US.ISO-8859-1"};
  ToolOptions packer;
  packer.environment = latin1;
  const ToolRun packed = runTool(dir_.path(), packer);
  // Exit status 1 comes from the warning about the cut long name; the pack is still written.
  EXPECT_EQ(packed.exitCode, 1);
  EXPECT_EQ(packed.errors,
            "scrpack: holiday/beach/sunset_over_the_sea_2024_final.jpg: cut "
            "to 39 bytes in its entry; a reader finds it only by those\n");

  const JsonValue entries = json({"list", "--json"}, 0);
  // ASSERT, since the loop indexes the entries by the count of names.
  ASSERT_EQ(entries.items.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(fromHex(entries.items[i]["name_hex"].text), names[i].stored)
        << names[i].listed;
  }

  // A reader finds each by its listed name, also lowering as the packer
  // did in a single-byte locale.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  // The first of these names the system knows is taken; if none is known the locale stays as it
  // was and the lookups still run.
  for (const char* locale : {"en_US.ISO-8859-1", "en_US.iso88591", ".1252"}) {
    if (std::setlocale(LC_CTYPE, locale)) break;
  }
  // PackReader is used inside this process to check lookups directly, apart from the command line.
  PackReader reader;
  ASSERT_EQ(reader.open(dir_.path() / "velkoscr"), PackError::kNone);
  for (size_t i = 0; i < std::size(names); ++i) {
    // Each listed name must reach slot i + 1 whichever way the lookup lowers it.
    for (const NameCase nameCase : {NameCase::kAToZ, NameCase::kLocale}) {
      const PackItem* found = reader.find(names[i].listed, nameCase);
      ASSERT_NE(found, nullptr) << names[i].listed;
      EXPECT_EQ(found->slot, static_cast<int>(i + 1)) << names[i].listed;
    }
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  // Under the same Latin-1 locale, check matches every listed name with its stored form and finds
  // nothing wrong, so the status is 0.
  const ToolRun checked = unpack({"check", "--list", "."}, nullptr, latin1);
  EXPECT_EQ(checked.exitCode, 0) << checked.output;
  EXPECT_EQ(checked.output, "velkoscr: 5 entries, 0 problems, 0 warnings\n");

  fs::create_directory(dir_.path() / "out");
  const ToolRun extracted = unpack({"extract", "-C", "out"}, nullptr, latin1);
  EXPECT_EQ(extracted.exitCode, 0) << extracted.errors;
  for (const Name& name : names) {
    // Each file must appear under the stored name's characters, the cut long name included.
    const fs::path file = at(std::string("out/") + name.stored);
    EXPECT_TRUE(fs::is_regular_file(file)) << name.stored;
  }
  EXPECT_EQ(readFile(at("out/caf\xC3\xA9.jpg")), tinyJpeg() + names[0].listed);

  // A pack, a folder, a NAME and a sheet named in UTF-8 on the command line.
  const std::string folder = "\xC3\x9Ctest";  // Ütest
  // A folder name with bytes above 0x7F, so the pack path, the -C directory, the NAME and the -o
  // file all pass through command-line name handling.
  fs::create_directory(at(folder));
  fs::copy_file(dir_.path() / "velkoscr", at(folder + "/velkoscr"));
  EXPECT_EQ(unpack({"list", folder + "/velkoscr"}).exitCode, 0);
  // Extracts one entry, named by its UTF-8 bytes, into that folder.
  const ToolRun one = unpack({"extract", folder + "/velkoscr", "-C", folder,
                              "\xE6\x97\xA5\xE6\x9C\xAC.jpg"});
  EXPECT_EQ(one.exitCode, 0) << one.errors;
  EXPECT_EQ(readFile(at(folder + "/\xE6\x97\xA5\xE6\x9C\xAC.jpg")),
            tinyJpeg() + names[2].listed);
  const std::string sheet = folder + "/\xE6\x97\xA5\xE6\x9C\xAC.png";
  // The sheet is only checked to exist, under its UTF-8 name.
  EXPECT_EQ(unpack({"sheet", folder + "/velkoscr", "-o", sheet}).exitCode, 0);
  EXPECT_TRUE(fs::is_regular_file(at(sheet)));
}

TEST_F(Unpack, CheckComparesWithTheListAsThePackerWouldPackNow) {
  // LF line ends here, and both files are pictures, so the first pack has nothing to report.
  dir_.write("data/flist", "a.jpg\nb.jpg\n");
  dir_.write("data/a.jpg", tinyJpeg());
  dir_.write("data/b.jpg", tinyJpeg(true));
  ASSERT_EQ(runTool(dir_.path()).exitCode, 0);
  EXPECT_EQ(unpack({"check", "--list", "."}).exitCode, 0);

  // tinyJpeg() and tinyJpeg(true) have the same length, so the slot still fits and only a byte
  // comparison can see the change.
  dir_.write("data/b.jpg", tinyJpeg());  // same size, other bytes
  dir_.write("data/flist", "a.jpg\nb.jpg\nnew.jpg\n");
  // The JSON report lists problems as objects with slot and message fields; status 1 because there
  // are problems.
  const JsonValue report = json({"check", "--json", "--list", "."}, 1);
  ASSERT_EQ(report["problems"].items.size(), 2u) << "one per difference";
  // The content difference in slot 2 comes before the missing entry for the listed name that has
  // no slot.
  EXPECT_EQ(report["problems"].items[0]["slot"].number, 2);
  EXPECT_NE(
      report["problems"].items[0]["message"].text.find("different contents"),
      std::string::npos);
  EXPECT_NE(report["problems"].items[1]["message"].text.find(
                "missing entry for the listed file new.jpg"),
            std::string::npos);

  // A DIR without data/flist is a usage failure with status 2, not a problem of the pack.
  const ToolRun noList = unpack({"check", "--list", "nowhere"});
  EXPECT_EQ(noList.exitCode, 2);
#ifdef _WIN32
  // On Windows only the start is compared, since the system's error text differs; the path is
  // still joined as DIR\data\flist.
  EXPECT_EQ(noList.errors.find("scrunpack: nowhere\\data\\flist: cannot open "
                               "the list file ("),
            0u)
      << noList.errors;
#else
  EXPECT_EQ(noList.errors,
            "scrunpack: nowhere/data/flist: cannot open the list file (No "
            "such file or directory)\n");
  // A DIR with a trailing slash gives no doubled separator in the path shown.
  EXPECT_EQ(unpack({"check", "--list", "/nonexistent/"}).errors,
            "scrunpack: /nonexistent/data/flist: cannot open the list file "
            "(No such file or directory)\n");
#endif
}

// A list longer than the directory: the files after the 31st line are
// compared with the bytes after the last entry, and a file whose size
// changed is one line, wherever it is.
TEST_F(Unpack, CheckComparesEveryLineOfALongList) {
  // Two-digit numbers keep the names in list order: n01.jpg to n35.jpg.
  const auto name = [](int k) {
    return std::string("n") + (k < 10 ? "0" : "") + std::to_string(k) + ".jpg";
  };
  // File k is a picture plus k copies of one letter, 159 + k bytes in all; light picks the other
  // picture of equal length, so a changed file keeps its size.
  const auto contents = [](int k, bool light) {
    return tinyJpeg(light) +
           std::string(static_cast<size_t>(k), static_cast<char>('a' + k % 26));
  };
  // Builds a list with LF endings from file numbers, in the order given.
  const auto listOf = [&name](const std::vector<int>& lines) {
    std::string list;
    for (int k : lines) list += name(k) + "\n";
    return list;
  };
  std::vector<int> all;
  // ends[0] is the directory's end, 1536; ends[k] is where file k ends when the files follow one
  // another: ends[1] = 1536 + 160 = 1696, ends[2] = 1696 + 161 = 1857.
  int64_t ends[36] = {1536};  // where the k-th file ends in the pack
  for (int k = 1; k <= 35; ++k) {
    all.push_back(k);
    dir_.write("data/" + name(k), contents(k, false));
    ends[k] = ends[k - 1] + 159 + k;
  }
  // The list holds n01 to n34, while n35.jpg already exists on disk for the case that adds it.
  all.pop_back();  // 34 names; n35.jpg waits to be added
  dir_.write("data/flist", listOf(all));
  runTool(dir_.path());
  // The pack ends where the 34th file ends, so files 32 to 34 sit after the 31st entry's bytes
  // with no slots of their own.
  ASSERT_EQ(static_cast<int64_t>(dir_.read("velkoscr").size()), ends[34]);

  // Present in every case: 191 + 192 + 193 = 576 bytes of n32 to n34 lie past the 31st entry's end
  // at ends[31].
  const std::string always =
      "problem: " + std::to_string(ends[34] - ends[31]) +
      " bytes after the last entry's end at byte " + std::to_string(ends[31]) +
      " belong to no entry (scrpack puts its 32nd and later files there)\n";
  // Starts the message for a listed line past the 31st, which has no slot and is compared with the
  // pack's bytes in list order.
  const auto tailLine = [&name](int line, int k) {
    return "problem: line " + std::to_string(line) + " " + name(k) +
           " (no slot; its bytes follow the last entry's): ";
  };
  std::vector<int> without33 = all;
  without33.erase(without33.begin() + 32);
  std::vector<int> with35 = all;
  with35.push_back(35);
  struct Case {
    const char* what;
    std::vector<int> lines;
    int changed;  // the file that gets other bytes of the same length
    int grown;    // the file that gets 5 more bytes
    std::string difference;
  };
  const Case cases[] = {
      {"as packed", all, 0, 0, ""},
      {"a changed 33rd file", all, 33, 0,
       tailLine(33, 33) + "different from the pack's bytes " +
           std::to_string(ends[32]) + " to " + std::to_string(ends[33] - 1) +
           "\n"},
      {"a name added after the 31st", with35, 0, 0,
       tailLine(35, 35) + "the pack ends at byte " + std::to_string(ends[34]) +
           ", before its end at byte " + std::to_string(ends[35]) + "\n"},
      {"a name removed after the 31st", without33, 0, 0,
       tailLine(33, 34) + "different from the pack's bytes " +
           std::to_string(ends[32]) + " to " +
           std::to_string(ends[32] + 159 + 34 - 1) + "\n"},
      {"the last name removed",
       {all.begin(), all.end() - 1},
       0,
       0,
       std::to_string(159 + 34) +
           " bytes after the listed files' end at byte " +
           std::to_string(ends[33]) + " belong to no file of the list\n"},
      {"a size change in the middle", all, 0, 10,
       "problem: slot 10 n10.jpg: size 169; the listed file has 174 bytes "
       "now\n"},
      {"a size change after the 31st", all, 0, 32,
       tailLine(32, 32) + "different from the pack's bytes " +
           std::to_string(ends[31]) + " to " + std::to_string(ends[32] + 4) +
           "\n"},
  };
  // Every case reads the same pack, which the loop never rewrites; only the list and the data
  // files change.
  for (const Case& c : cases) {
    dir_.write("data/flist", listOf(c.lines));
    if (c.changed)
      dir_.write("data/" + name(c.changed), contents(c.changed, true));
    if (c.grown)
      dir_.write("data/" + name(c.grown), contents(c.grown, false) + "12345");
    const ToolRun run = unpack({"check", "--list", "."});
    std::string difference = c.difference;
    // Some expected lines lack the "problem: " prefix; compare returns 0 only when the first nine
    // characters already match, so the prefix is added once.
    if (!difference.empty() && difference.compare(0, 9, "problem: ") != 0) {
      difference = "problem: " + difference;
    }
    // Each case's line comes after the tail line and before the summary, which counts 31 entries
    // because only 31 slots hold any.
    EXPECT_EQ(run.output,
              always + difference + "velkoscr: 31 entries, " +
                  (difference.empty() ? "1 problem" : "2 problems") +
                  ", 0 warnings\n")
        << c.what;
    // Status 1 in every case, the unchanged one too, since the tail bytes always count as a
    // problem.
    EXPECT_EQ(run.exitCode, 1) << c.what;
    // Restores changed and grown files to their packed bytes, so the next case sees only its own
    // change.
    for (int k : {c.changed, c.grown}) {
      if (k) dir_.write("data/" + name(k), contents(k, false));
    }
  }
}

TEST_F(Unpack, ExitStatusesAndMessages) {
  // One slot of 159 bytes at 1536, holding exactly the picture, gives a pack with nothing to
  // report.
  const std::string sound =
      PackBuilder().slot(1, "a.jpg", 1536, 159).data(tinyJpeg()).bytes();
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const std::string* pack;  // null: no pack file
    int exitCode;
    const char* output;  // part of standard output or of standard error
  };
  // A slot written at index 0 makes the pack's first 48 bytes non-zero, which marks the file as no
  // pack.
  const std::string warned = PackBuilder().slot(0, "zero", 0, 0).bytes();
  // One byte more than the only entry covers.
  const std::string trailing = sound + "x";
  // 1000 zero bytes, fewer than the 1536-byte directory: check reports that as a problem with
  // status 1, while list cannot go on and exits with 2.
  const std::string cut(1000, '\0');
  const Case cases[] = {
      {"sound", {"check"}, &sound, 0, "1 entry, 0 problems, 0 warnings"},
      {"slot 0 set: no pack",
       {"check"},
       &warned,
       1,
       "problem: not a pack: its first 48 bytes (slot 0) are not all zero"},
      {"problem", {"check"}, &trailing, 1, "problem: 1 byte after"},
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
    // The error_code form of remove does not throw, so each case starts without a pack whether or
    // not the last case wrote one.
    fs::remove(dir_.path() / "velkoscr", error);
    if (c.pack) writePack(*c.pack);
    const ToolRun run = unpack(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
    // The expected text may be on either stream, so both are searched together.
    EXPECT_NE((run.output + run.errors).find(c.output), std::string::npos)
        << c.what << ": " << run.output << run.errors;
  }
  // The version line must be exactly the program name and kVersion.
  EXPECT_EQ(unpack({"--version"}).output,
            std::string("scrunpack ") + kVersion + "\n");
}

TEST_F(Unpack, ListShowsNamesSafelyAndJsonKeepsTheirBytes) {
  // Names with control bytes, a quote, bytes that are not UTF-8, an empty name and a tab; every
  // slot points at the same single byte at 1536.
  const std::vector<std::string> names = {"\x1B]0;owned\x07", "q\"uote",
                                          "\xFF\x80", "", "tab\t.jpg"};
  PackBuilder builder;
  for (size_t i = 0; i < names.size(); ++i) {
    builder.slot(static_cast<int>(i + 1), names[i], 1536, 1);
  }
  writePack(builder.data("x").bytes());
  const ToolRun run = unpack({"list"});
  EXPECT_EQ(run.exitCode, 0);
  // Every output byte must be a newline or printable ASCII, so no name can send control bytes to a
  // terminal; int{c} shows the value of a bad byte.
  for (unsigned char c : run.output) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int{c};
  }
  const JsonValue entries = json({"list", "--json"}, 0);
  ASSERT_EQ(entries.items.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    // JSON keeps the exact bytes in name_hex even where list escapes them.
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
  // Names that are absolute, climb with "..", carry a drive letter or a zero byte, or are empty;
  // the rest are plain names that meet a symlink, a file or an existing file on their way.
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
    // A fresh tree per case, so what one case leaves cannot hide another case's escape.
    TempDir dir;
    const fs::path out = dir.path() / "out";
    // out/sub exists, so names that climb out of a folder meet a real one.
    fs::create_directories(out / "sub");
    // Creates elsewhere, the target of the symlinks and the place an escape would land.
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
    // Making a symlink can fail, for instance without the privilege on Windows; the case is then
    // noted on standard output and skipped rather than failed.
    if (error) {
      std::cout << "skipped " << c.setup << ": " << error.message() << "\n";
      continue;
    }
    // Slot 1 holds the hostile name with the 3 bytes "new", slot 2 fine.jpg with the 2 bytes "ok"
    // at 1536 + 3 = 1539.
    dir.write("velkoscr", PackBuilder()
                              .slot(1, c.name, 1536, 3)
                              .slot(2, "fine.jpg", 1539, 2)
                              .data("newok")
                              .bytes());
    ToolOptions options;
    options.program = SCRUNPACK_BINARY;
    options.arguments = {"extract", "-C", "out"};
    const ToolRun run = runTool(dir.path(), options);
    // The refused entry makes the status 1 while fine.jpg is still written.
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(dir.read("out/fine.jpg"), "ok") << "the others are extracted";
    EXPECT_FALSE(dir.exists("escape.jpg")) << c.message;
    // elsewhere/escape.jpg may exist only from the link-file setup, and then must still hold
    // "old".
    EXPECT_FALSE(dir.exists("elsewhere/escape.jpg") &&
                 dir.read("elsewhere/escape.jpg") != "old")
        << c.message;
    // The absolute name must not have reached the root of the file system either.
    EXPECT_FALSE(fs::exists("/scrunpack-escape.jpg"));
    // Without --force the existing file keeps its bytes; adding --force replaces it with slot 1's
    // "new" and the run succeeds.
    if (std::string(c.setup) == "exists") {
      EXPECT_EQ(dir.read("out/kept.jpg"), "old");
      options.arguments.push_back("--force");
      EXPECT_EQ(runTool(dir.path(), options).exitCode, 0);
      EXPECT_EQ(dir.read("out/kept.jpg"), "new");
    }
  }
}

TEST_F(Unpack, ExtractNamedEntriesAndReportDuplicatesAndDamage) {
  // The data "12345" gives each of the first three slots one byte; far.jpg points at 9000, past
  // the pack's end at 1536 + 5 = 1541.
  writePack(PackBuilder()
                .slot(1, "pics/a.jpg", 1536, 1)
                .slot(2, "pics\\a.jpg", 1537, 1)  // the same path
                .slot(3, "b.jpg", 1538, 1)
                .slot(4, "far.jpg", 9000, 1)
                .data("12345")
                .bytes());
  const ToolRun all = unpack({"extract"});
  EXPECT_EQ(all.exitCode, 1);
  // A backslash counts as a folder separator, so slots 1 and 2 name one path and the earlier
  // slot's byte "1" is kept.
  EXPECT_EQ(dir_.read("pics/a.jpg"), "1") << "the first wins";
  EXPECT_NE(all.errors.find("slot 2 pics\\a.jpg: not extracted: same path "
                            "as slot 1"),
            std::string::npos)
      << all.errors;
  // far.jpg would end at 9000 + 1 = 9001, past the pack's last byte.
  EXPECT_NE(all.errors.find("slot 4 far.jpg: not extracted: the pack is cut "
                            "short: it ends at byte 1541, before this "
                            "entry's end at byte 9001"),
            std::string::npos)
      << all.errors;
  EXPECT_EQ(dir_.read("b.jpg"), "3");

  fs::create_directory(dir_.path() / "named");
  // "B.JPG" finds b.jpg as the stored names are lowered; gone.jpg matches nothing and makes the
  // status 1.
  const ToolRun named =
      unpack({"extract", "velkoscr", "-C", "named", "B.JPG", "gone.jpg"});
  EXPECT_EQ(named.exitCode, 1);
  EXPECT_EQ(named.errors, "scrunpack: gone.jpg: no such entry in velkoscr\n");
  EXPECT_EQ(dir_.read("named/b.jpg"), "3");
  // Only the named entries are written, so no pics folder appears.
  EXPECT_FALSE(dir_.exists("named/pics"));
}

// Every entry that a lookup by its own name does not reach is a problem:
// names the packer stored alike (case, a 40th byte) and, in a pack made
// elsewhere, stored capitals that a lookup lowers onto a later name.
TEST_F(Unpack, CheckReportsEveryEntryThatALookupMisses) {
  // A stored name keeps at most 39 bytes, so x39 and x39 + "1" are stored alike.
  const std::string x39(39, 'x');
  {
    SCOPED_TRACE("packed by scrpack");
    // PHOTO.JPG lowers to photo.jpg, so both pairs reach the pack as duplicate names.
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
    // A stored capital: looking up "Photo.jpg" lowers it to photo.jpg, which reaches slot 2, so
    // slot 1 cannot be reached by its own name.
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
  // Two names that differ only in A-Z case, one byte each.
  writePack(PackBuilder()
                .slot(1, "photo.jpg", 1536, 1)
                .slot(2, "PHOTO.JPG", 1537, 1)
                .data("12")
                .bytes());
  fs::create_directory(dir_.path() / "out");
  // A file from before the run, which --force may replace.
  dir_.write("out/photo.jpg", "from before");
  const ToolRun run = unpack({"extract", "-C", "out", "--force"});
  // Slot 1 replaced the old file, and on every system its byte stays.
  EXPECT_EQ(dir_.read("out/photo.jpg"), "1");
#ifdef _WIN32
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "scrunpack: slot 2 PHOTO.JPG: not extracted: an earlier entry "
            "was written to that file, which wins\n");
#else
  // Elsewhere the two names are two files and both are written.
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
  // Part files with a run's numbers in their names, as dead runs leave them, at the top and in a
  // subfolder; both must go.
  dir_.write("out/.a.jpg.99-0.scrunpack-part", "a dead run's");
  dir_.write("out/sub/.b.jpg.99-3.scrunpack-part", "a dead run's");
  // Without the numbers the name is no run's part, so it stays.
  dir_.write("out/.a.jpg.scrunpack-part", "no part of ours");
  // This b.jpg is no entry's path, since the entry is sub/b.jpg, so it is left alone even with
  // --force.
  dir_.write("out/b.jpg", "from before");
  const ToolRun run = unpack({"extract", "-C", "out", "--force"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  std::vector<std::string> left;
  for (const auto& entry :
       fs::recursive_directory_iterator(dir_.path() / "out")) {
    left.push_back(
        fs::relative(entry.path(), dir_.path() / "out").generic_string());
  }
  // Directory iteration order is unspecified, so the names are sorted before comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".a.jpg.scrunpack-part", "a.jpg",
                                            "b.jpg", "sub", "sub/b.jpg"}));
  EXPECT_EQ(dir_.read("out/sub/b.jpg"), "2");
  EXPECT_EQ(dir_.read("out/b.jpg"), "from before");
}

// A pack from standard input longer than any one read of it comes whole.
TEST_F(Unpack, StandardInputPackComesWholeAcrossManyReads) {
  std::string contents;
  // (3 << 20) + 17 = 3145745 bytes, more than any single read takes; i*13 % 251 gives varied
  // bytes, CRs among them.
  for (int i = 0; i < (3 << 20) + 17; ++i) {
    contents += static_cast<char>(i * 13 % 251);
  }
  const std::string input =
      PackBuilder()
          .slot(1, "big.jpg", 1536, static_cast<int32_t>(contents.size()))
          .data(contents)
          .bytes();
  // unpackRaw keeps the CR bytes in the output, which linuxLines would strip.
  const ToolRun run = unpackRaw({"extract", "-O", "-"}, &input);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print megabytes of bytes.
  EXPECT_TRUE(run.output == contents) << "the bytes differ";
}

// A pack with a line end and a zero byte among its contents, and a name
// that is UTF-8.
const std::string kSun = "SUN\n!";
const std::string kCat = "cat";
// The length 2 keeps the zero byte, at which the literal alone would end.
const std::string kCafe("\xFF\x00", 2);

std::string threeEntries() {
  // Offsets follow the sizes: 1536, 1536 + 5 = 1541, 1541 + 3 = 1544; 10 data bytes in all.
  return PackBuilder()
      .slot(1, "sun.jpg", 1536, 5)
      .slot(2, "pics/cat.jpg", 1541, 3)
      .slot(3, "caf\xC3\xA9.jpg", 1544, 2)
      .data(kSun + kCat + kCafe)
      .bytes();
}

// |text| quoted as the shell of this system takes it.
std::string shellQuoted(const std::string& text) {
#ifdef _WIN32
  // Windows shells take double quotes, POSIX shells single quotes.
  return "\"" + text + "\"";
#else
  return "'" + text + "'";
#endif
}

std::string usageError(const std::string& error) {
  // The form every usage error takes on standard error.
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
  // When false, CRs are stripped from standard output before comparison; standard error is always
  // stripped.
  bool binary;  // standard output compared byte for byte, CRs included
};

// Every test of this fixture starts with threeEntries() as velkoscr.
class UnpackCommand : public Unpack {
 protected:
  // pack_ is a member initialised at construction, so it is ready before SetUp runs.
  void SetUp() override { writePack(pack_); }
  void runCases(const std::vector<CommandCase>& cases) {
    for (const CommandCase& c : cases) {
      std::string shown;
      for (const std::string& a : c.arguments) shown += " " + a;
      // Runs raw, so the binary cases keep every byte.
      const ToolRun run = unpackRaw(c.arguments, c.input);
      EXPECT_EQ(run.exitCode, c.exitCode) << shown;
      EXPECT_EQ(c.binary ? run.output : linuxLines(run.output), c.output)
          << shown;
      EXPECT_EQ(linuxLines(run.errors), c.errors) << shown;
    }
  }

  const std::string pack_ = threeEntries();
  // A pack with a directory and no entries.
  const std::string empty_ = PackBuilder().bytes();
  // Zero bytes of standard input, shorter than any directory.
  const std::string nothing_;
  const std::string tooShort_ =
      "scrunpack: standard input: shorter than the 1536-byte directory of a "
      "pack\n";
};

TEST_F(UnpackCommand, List) {
  // The name with bytes above 0x7F is escaped in the C locale; the total row sums the sizes, 5 + 3
  // + 2 = 10.
  const std::string listing =
      "slot     offset       size  name\n"
      "   1       1536          5  sun.jpg\n"
      "   2       1541          3  pics/cat.jpg\n"
      "   3       1544          2  \"caf\\xC3\\xA9.jpg\"\n"
      "total                   10  3 entries\n";
  // "l" is a short form of list; "-" and "-f -" read the pack from standard input; "pics/" selects
  // a folder; "S*" matches sun.jpg, so matching ignores A-Z case; "caf?.jpg" matches a name whose
  // ? covers two bytes, so ? stands for a whole UTF-8 character even under LC_ALL=C; "sun.jpg/"
  // asks for a folder and matches no file; --json must follow the command.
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
      {{"list", "velkoscr", "pics/"},
       nullptr,
       0,
       "slot     offset       size  name\n"
       "   2       1541          3  pics/cat.jpg\n"
       "total                    3  1 entry\n",
       "",
       false},
      {{"list", "-f", "velkoscr", "S*", "caf?.jpg"},
       nullptr,
       0,
       "slot     offset       size  name\n"
       "   1       1536          5  sun.jpg\n"
       "   3       1544          2  \"caf\\xC3\\xA9.jpg\"\n"
       "total                    7  2 entries\n",
       "",
       false},
      {{"list", "-", "x*", "sun.jpg/"},
       &pack_,
       1,
       "slot     offset       size  name\n"
       "total                    0  0 entries\n",
       "scrunpack: x*: no such entry in standard input\n"
       "scrunpack: sun.jpg/: no such entry in standard input\n",
       false},
      {{"l", "sun.jpg"},
       nullptr,
       2,
       "",
       "scrunpack: sun.jpg: cannot open the pack; it is an entry of "
       "velkoscr: scrunpack list velkoscr sun.jpg\n",
       false},
      {{"sheet", "a", "b"},
       nullptr,
       2,
       "",
       usageError("sheet takes one pack, not 'b'"),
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
       usageError("the command (list, check, extract, sheet, show or source) "
                  "comes before "
                  "'--json'"),
       false},
  });
}

TEST_F(UnpackCommand, Check) {
  // The summary names the pack as "standard input" when it is read from "-".
  const std::string sound =
      "standard input: 0 entries, 0 problems, 0 warnings\n";
  // "t" is a short form of check; a truncated pack is a problem with status 1, not a usage
  // failure; with names only the selected entries are counted; a name that matches nothing goes to
  // standard error and sets status 1 even with no problems.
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
      {{"check", "velkoscr", "pics/", "sun.jpg"},
       nullptr,
       1,
       "problem: slot 1 sun.jpg: not a JPEG picture\n"
       "problem: slot 2 pics/cat.jpg: not a JPEG picture\n"
       "velkoscr: 2 entries, 2 problems, 0 warnings\n",
       "",
       false},
      {{"check", "-f", "velkoscr", "none*"},
       nullptr,
       1,
       "velkoscr: 0 entries, 0 problems, 0 warnings\n",
       "scrunpack: none*: no such entry in velkoscr\n",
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
  // "x" is a short form of extract; -O and --stdout write the entries' bytes in slot order,
  // whatever the order of the names; in "-Ovf" the f takes the next argument, "-", as the pack;
  // with -O the -v names go to standard error; after "--" "-O" is a name; "\\*" asks for a literal
  // asterisk; the hint quotes a pattern for the shell and keeps "--" before a name starting with
  // '-'.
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
      {{"x", "-O", "velkoscr", "pics/"}, nullptr, 0, kCat, "", true},
      {{"x", "-O", "velkoscr", "pics/cat.jpg/"},
       nullptr,
       1,
       "",
       "scrunpack: pics/cat.jpg/: no such entry in velkoscr\n",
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
       "scrunpack extract velkoscr -- " +
           shellQuoted("P*S") + " -q\n",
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
  // sun.jpg is a picture, not a pack, so naming it where the pack goes draws a hint to the right
  // command, with status 2.
  dir_.write("sun.jpg", jpegLike(std::string(2000, 'x')));
  const ToolRun picture = unpack({"x", "sun.jpg", "pics"});
  EXPECT_EQ(picture.exitCode, 2);
  EXPECT_EQ(picture.errors,
            "scrunpack: sun.jpg: not a pack; it is an entry of velkoscr: "
            "scrunpack extract velkoscr sun.jpg pics\n");
  // Nothing is extracted on that refusal, not even the pics folder.
  EXPECT_FALSE(dir_.exists("pics"));

  // Now sun.jpg is a real pack, and it is taken as one.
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

  // "SUN.JPG" finds sun.jpg by lowering; raw, so every byte stays.
  ToolRun run = unpackRaw({"extract", "-O", "velkoscr", "SUN.JPG"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, tree[0].contents);
  // With no names, -O writes every entry, read here from the pack on standard input.
  run = unpackRaw({"x", "-O", "-"}, &pack);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, all) << "every entry, in slot order";
  // Output follows slot order, so pics/cat.jpg of slot 2 comes before slot 3; "caf?.jpg" matches
  // slot 3, whose name has one byte above 0x7F and is not UTF-8, so there ? covers that single
  // byte.
  run = unpackRaw({"x", "-O", "-", "caf?.jpg", "*/*"}, &pack);
  EXPECT_EQ(run.output, tree[1].contents + tree[2].contents);
}

TEST_F(Unpack, ExtractNamesEachFileWrittenOnlyWithVerbose) {
  writePack(threeEntries());
  for (const char* out : {"loud", "quiet", "last"}) {
    fs::create_directory(dir_.path() / out);
  }
  // -v names each file written on standard output, escaped as list shows names.
  ToolRun run = unpack({"x", "-v", "-C", "loud", "velkoscr", "*"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, "sun.jpg\npics/cat.jpg\n\"caf\\xC3\\xA9.jpg\"\n");
  EXPECT_EQ(dir_.read("loud/pics/cat.jpg"), kCat);
  // -q prints nothing on success.
  run = unpack({"extract", "-q", "-C", "quiet"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(dir_.read("quiet/sun.jpg"), kSun);
  // In "-vq" the later -q wins.
  run = unpack({"extract", "-vq", "-C", "last"});
  EXPECT_EQ(run.output, "") << "the last of -v and -q counts";
  // sun.jpg already exists in last from the run before, so it is refused even under -q, and the
  // refusal still reaches standard error.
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
  // Valid UTF-8 names, ones that are not, an empty name, a quote and a backslash, controls and a
  // zero byte; each gets slot i + 1 at 1536 with size 0.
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
  // Where a name is not strict UTF-8, each byte becomes the character of the same value:
  // "ol\xE9.jpg" gives "ol\xC3\xA9.jpg"; the seventh and eighth names are also rejected as UTF-8
  // and take that form.
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(fromHex(entries.items[i]["name_hex"].text), names[i]) << i;
    EXPECT_EQ(entries.items[i]["name"].text, texts[i]) << i;
  }
  // The raw output holds no ESC byte, so even names with control characters are escaped in the
  // JSON text.
  EXPECT_EQ(run.output.find('\x1B'), std::string::npos);

#ifndef _WIN32
  // The same through Python's own parser.
  dir_.write("list.json", run.output);
  // The script applies the same rule, UTF-8 first and Latin-1 when that fails, and prints the
  // slot, the hex and whether the name field matched.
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
      // Lower-case pairs, as Python's bytes.hex() writes them.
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
  // One row per slot, with the shown name still to fill in.
  const std::string rows =
      "   1       1536          0  %s\n"
      "   2       1536          0  %s\n"
      "   3       1536          0  %s\n"
      "   4       1536          0  %s\n"
      "   5       1536          0  %s\n";
  const auto listing = [&rows](const std::vector<std::string>& shown) {
    // 1024 bytes hold the five rows with room to spare.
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
  // Under C.UTF-8 the first two names print as their bytes, while the other three stay escaped.
  ToolRun run = unpack({"list"}, nullptr, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(run.output,
            listing({utf8[0], utf8[1], escaped[0], escaped[1], escaped[2]}));
  // Under C every byte above 0x7E is escaped, so the first two names are escaped as well.
  run = unpack({"list"}, nullptr, {"LC_ALL=C"});
  EXPECT_EQ(run.output,
            listing({c[0], c[1], escaped[0], escaped[1], escaped[2]}));

  // check shows names in its messages the same way as list.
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
  // -O refuses a terminal with status 2 and prints nothing there, while list writes its table to
  // it.
  const Case cases[] = {
      {{"x", "-O", "velkoscr", "sun.jpg"},
       2,
       "",
       "scrunpack: standard output is a terminal: -O writes the bytes of "
       "pictures; pipe them into a program or redirect them to a file\n"},
      {{"list"}, 0, "pics/cat.jpg", ""},
  };
  for (const Case& c : cases) {
    // Opens a pseudo-terminal; grantpt, unlockpt and ptsname then give its slave side, which
    // becomes the tool's standard output. O_NOCTTY keeps it from becoming this process's
    // controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    TempDir errorsDir;
    // Standard error goes to a file, so it is compared apart from the terminal text.
    const fs::path errorsPath = errorsDir.path() / "stderr";
    ToolOptions options;
    options.program = SCRUNPACK_BINARY;
    options.arguments = c.arguments;
    options.environment = {"LC_ALL=C"};
    ToolCommand command(options);
    const pid_t pid = ::fork();
    // In the child, standard input is /dev/null, standard output the slave terminal and standard
    // error the file.
    if (pid == 0) {
      command.execInChild(
          dir_.path(), ::open("/dev/null", O_RDONLY), terminal,
          ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    }
    ::close(terminal);
    // The parent's slave descriptor was closed just above, so once the child is gone no one holds
    // the slave and reads on the master end.
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::string shown;
    char buffer[4096];
    // The terminal keeps what the child wrote after it exits; the loop ends when read returns 0 or
    // an error.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) {
      shown.append(buffer, static_cast<size_t>(n));
    }
    ::close(master);
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    EXPECT_NE(shown.find(c.onTerminal), std::string::npos) << shown;
    // find with an empty string always succeeds, so an empty expectation is checked for exact
    // emptiness.
    if (*c.onTerminal == '\0') {
      EXPECT_EQ(shown, "");
    }
    EXPECT_EQ(errorsDir.read("stderr"), c.errors);
  }
}
#endif

// A file that is no pack, packs cut short or with bytes that no entry
// describes, and entries outside the pack, through the commands that read
// a pack: each says what is wrong, and the exit status follows what is
// lost.
TEST_F(Unpack, EveryCommandSaysWhenAFileIsNoPackOrIsCut) {
  std::string list;
  // File k is 159 + k bytes: 160, 161 and 162.
  for (int k = 1; k <= 3; ++k) {
    const std::string name = "p" + std::to_string(k) + ".jpg";
    list += name + "\n";
    dir_.write("data/" + name,
               tinyJpeg() + std::string(static_cast<size_t>(k), 'x'));
  }
  dir_.write("data/flist", list);
  ASSERT_EQ(runTool(dir_.path()).exitCode, 0);
  const std::string whole = dir_.read("velkoscr");
  // 1536 + 160 = 1696, + 161 = 1857, + 162 = 2019.
  ASSERT_EQ(whole.size(), 2019u);  // entries end at 1696, 1857 and 2019
  std::string random;
  // A linear congruential sequence with a fixed seed gives the same 3000 bytes on every run; the
  // top byte of each state is kept.
  uint32_t seed = 28;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    random += static_cast<char>(seed >> 24);
  }
  // The rows every listing of the whole directory begins with.
  const std::string rows =
      "slot     offset       size  name\n"
      "   1       1536        160  p1.jpg\n"
      "   2       1696        161  p2.jpg\n"
      "   3       1857        162  p3.jpg\n";
  const std::string noPack =
      "scrunpack: velkoscr: not a pack: its first 48 bytes (slot 0) are not "
      "all zero, and scrpack always leaves them zero\n";
  // The message when slots run past the file's end; slots names them, as in "slots 2 to 3".
  const auto cutAt = [](int at, const char* slots) {
    return "scrunpack: velkoscr: the pack is cut short: it ends at byte " +
           std::to_string(at) + ", before the end of " + slots + "\n";
  };
  // The message for one entry that the cut loses, after the command's own text about it.
  const auto lost = [](const char* entry, int at, int end) {
    return std::string("scrunpack: ") + entry +
           ": the pack is cut short: it ends at byte " + std::to_string(at) +
           ", before this entry's end at byte " + std::to_string(end) + "\n";
  };
  // near.jpg ends at 1536 + 784 = 2320, the pack's end; far.jpg would end at 2147483000 + 1490 =
  // 2147484490, beyond the largest 32-bit signed value.
  const std::string far = PackBuilder()
                              .slot(1, "near.jpg", 1536, 784)
                              .slot(2, "far.jpg", 2147483000, 1490)
                              .data(std::string(784, 'n'))
                              .bytes();
  // A size of -50 with 3 data bytes, so those bytes lie after slot 1's start and belong to no
  // entry.
  const std::string negative =
      PackBuilder().slot(1, "neg.jpg", 1536, -50).data("abc").bytes();
  struct Case {
    const char* what;
    std::string pack;
    std::vector<std::string> arguments;
    int exitCode;
    std::string outputStart;  // the start of standard output
    std::string errors;
  };
  // A cut at 1746 falls inside slot 2 (1696 to 1856), so totals count only slot 1's 160 bytes; a
  // cut at 2018, one byte short of slot 3, totals 160 + 161 = 321; with every byte present the
  // total is 483; list of p1.jpg alone exits 0 because that entry is whole.
  const Case cases[] = {
      {"a JPEG", tinyJpeg() + std::string(2000, 'j'), {"list"}, 2, "", noPack},
      {"random bytes", random, {"list", "--json"}, 2, "", noPack},
      {"random bytes", random, {"extract", "-C", "out"}, 2, "", noPack},
      {"random bytes", random, {"x", "-O"}, 2, "", noPack},
      {"random bytes", random, {"sheet"}, 2, "", noPack},
      {"random bytes", random, {"show"}, 2, "", noPack},
      {"random bytes",
       random,
       {"check"},
       1,
       "problem: not a pack: its first 48 bytes (slot 0) are not all zero, "
       "and scrpack always leaves them zero\n"
       "velkoscr: 0 entries, 1 problem, 0 warnings\n",
       ""},
      {"a JPEG",
       tinyJpeg() + std::string(2000, 'j'),
       {"check", "--json"},
       1,
       "{\n  \"pack\": \"velkoscr\",\n  \"entries\": 0,\n  \"problems\": [\n"
       "    {\"slot\": 0, \"message\": \"not a pack: its first 48 bytes (slot "
       "0) are not all zero, and scrpack always leaves them zero\"}\n  ],\n"
       "  \"warnings\": []\n}\n",
       ""},
      {"cut in the directory",
       whole.substr(0, 1000),
       {"list"},
       2,
       "",
       "scrunpack: velkoscr: shorter than the 1536-byte directory of a "
       "pack\n"},
      {"cut inside slot 2",
       whole.substr(0, 1746),
       {"list"},
       1,
       rows + "total                  160  3 entries\n",
       cutAt(1746, "slots 2 to 3")},
      {"cut inside slot 2",
       whole.substr(0, 1746),
       {"list", "velkoscr", "p1.jpg"},
       0,
       "slot     offset       size  name\n"
       "   1       1536        160  p1.jpg\n"
       "total                  160  1 entry\n",
       cutAt(1746, "slots 2 to 3")},
      {"cut inside slot 2",
       whole.substr(0, 1746),
       {"check"},
       1,
       "problem: the pack is cut short: it ends at byte 1746, before the end "
       "of slots 2 to 3\nvelkoscr: 3 entries, 1 problem, 0 warnings\n",
       ""},
      {"cut inside slot 2",
       whole.substr(0, 1746),
       {"extract", "-C", "out"},
       1,
       "",
       lost("slot 2 p2.jpg: not extracted", 1746, 1857) +
           lost("slot 3 p3.jpg: not extracted", 1746, 2019)},
      {"cut inside slot 2",
       whole.substr(0, 1746),
       {"sheet"},
       1,
       "",
       lost("slot 2 p2.jpg", 1746, 1857) + lost("slot 3 p3.jpg", 1746, 2019)},
      {"cut where slot 2 starts",
       whole.substr(0, 1696),
       {"list"},
       1,
       rows + "total                  160  3 entries\n",
       cutAt(1696, "slots 2 to 3")},
      {"cut where slot 3 ends",
       whole.substr(0, 2018),
       {"list"},
       1,
       rows + "total                  321  3 entries\n",
       cutAt(2018, "slot 3")},
      {"cut after the directory",
       whole.substr(0, 1536),
       {"list"},
       1,
       rows + "total                    0  3 entries\n",
       cutAt(1536, "slots 1 to 3")},
      {"trailing bytes",
       whole + std::string(100000, 'z'),
       {"list"},
       0,
       rows + "total                  483  3 entries\n",
       "scrunpack: velkoscr: 100000 bytes after the last entry's end at byte "
       "2019 belong to no entry (scrpack puts its 32nd and later files "
       "there)\n"},
      {"an entry far outside",
       far,
       {"list"},
       1,
       "slot     offset       size  name\n"
       "   1       1536        784  near.jpg\n"
       "   2 2147483000       1490  far.jpg\n"
       "total                  784  2 entries\n",
       cutAt(2320, "slot 2")},
      {"a negative size",
       negative,
       {"list"},
       1,
       "slot     offset       size  name\n"
       "   1       1536        -50  neg.jpg\n"
       "total                    0  1 entry\n",
       "scrunpack: velkoscr: slot 1 lies outside the pack's data area\n"
       "scrunpack: velkoscr: 3 bytes after the last entry's end at byte 1536 "
       "belong to no entry (scrpack puts its 32nd and later files there)\n"},
      {"a negative size",
       negative,
       {"x", "-O"},
       1,
       "",
       "scrunpack: slot 1 neg.jpg: not extracted: its size is negative "
       "(-50)\n"},
      {"a negative size",
       negative,
       {"check"},
       1,
       "problem: 3 bytes after the last entry's end at byte 1536 belong to "
       "no entry (scrpack puts its 32nd and later files there)\n"
       "problem: slot 1 neg.jpg: negative size -50\n"
       "velkoscr: 1 entry, 2 problems, 0 warnings\n",
       ""},
  };
  for (const Case& c : cases) {
    // Each case in its own tree, so one case's output folder or sheet cannot affect the next.
    TempDir dir;
    dir.write("velkoscr", c.pack);
    ToolOptions options;
    options.program = SCRUNPACK_BINARY;
    options.arguments = c.arguments;
    // Every case runs in the C locale and with DISPLAY set empty.
    options.environment = {"LC_ALL=C", "DISPLAY="};
    const ToolRun run = runTool(dir.path(), options);
    std::string shown = c.what;
    for (const std::string& a : c.arguments) shown += " " + a;
    EXPECT_EQ(run.exitCode, c.exitCode) << shown;
    // Only the first outputStart.size() bytes are compared; an empty outputStart checks nothing of
    // standard output.
    EXPECT_EQ(linuxLines(run.output).substr(0, c.outputStart.size()),
              c.outputStart)
        << shown;
    EXPECT_EQ(linuxLines(run.errors), c.errors) << shown;
    // Status 2 means the command stopped before writing anything: neither out/ nor velkoscr.png
    // may exist.
    if (c.exitCode == 2) {
      EXPECT_FALSE(dir.exists("out")) << shown;
      EXPECT_FALSE(dir.exists("velkoscr.png")) << shown;
    }
    // A cut extract still writes the whole p1.jpg, 159 + 1 bytes, and nothing for the slots it
    // lost.
    if (c.arguments[0] == "extract" && c.exitCode == 1) {
      EXPECT_EQ(dir.read("out/p1.jpg"), tinyJpeg() + "x") << shown;
      EXPECT_FALSE(dir.exists("out/p2.jpg")) << shown;
    }
  }
}

// The entries of a sheet that are no sound pictures are said, as check
// says them.
TEST_F(Unpack, SheetSaysWhichEntriesAreNoSoundPictures) {
  // good.jpg covers the picture's 159 bytes up to 1695; empty.jpg has size 0 there and notes.txt
  // the 5 bytes after.
  writePack(PackBuilder()
                .slot(1, "good.jpg", 1536, 159)
                .slot(2, "empty.jpg", 1695, 0)
                .slot(3, "notes.txt", 1695, 5)
                .data(tinyJpeg() + "notes")
                .bytes());
  // Status 1 reports both entries, yet the sheet file is written.
  const ToolRun run = unpack({"sheet", "-o", "s.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            "scrunpack: slot 2 empty.jpg: empty (size 0)\n"
            "scrunpack: slot 3 notes.txt: not a JPEG picture\n");
  EXPECT_TRUE(dir_.exists("s.png"));
}

// -C makes its directory with the parents it lacks, as unzip -d does.
TEST_F(Unpack, ExtractMakesItsDirectoryWithItsParents) {
  writePack(threeEntries());
  // -C creates new, new/deeper and new/deeper/out in one run.
  ToolRun run = unpack({"x", "-C", "new/deeper/out"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(dir_.read("new/deeper/out/pics/cat.jpg"), kCat);
  // An absolute -C path is taken as it is.
  const std::string absolute = (dir_.path() / "abs" / "out").string();
  run = unpack({"x", "-C", absolute, "velkoscr", "sun.jpg"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(dir_.read("abs/out/sun.jpg"), kSun);
  // A file where a folder must go stops the run with status 2.
  dir_.write("file", "x");
  run = unpack({"x", "-C", "file/out"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.errors,
            "scrunpack: file/out: cannot make the directory: file is not a "
            "directory\n");
}

#ifndef _WIN32
// Nothing is made where a symlink points: neither through a link on the
// way nor at a link whose target is missing. A directory that exists is
// taken as the user named it.
TEST_F(Unpack, ExtractNeverMakesItsDirectoryThroughASymlink) {
  writePack(threeEntries());
  // link points at a folder that exists; dangling at a path that does not.
  fs::create_directory(dir_.path() / "elsewhere");
  fs::create_directory_symlink(dir_.path() / "elsewhere", dir_.path() / "link");
  fs::create_directory_symlink(dir_.path() / "elsewhere" / "missing",
                               dir_.path() / "dangling");
  // Each pair is the -C argument and the symlink the message must name; in "new/../link/new" the
  // path is taken as written, so "new/../link" is named.
  const std::pair<const char*, const char*> cases[] = {
      {"link/new", "link"},
      {"dangling", "dangling"},
      {"dangling/sub", "dangling"},
      {"new/../link/new", "new/../link"},
  };
  for (const auto& c : cases) {
    const ToolRun run = unpack({"x", "-C", c.first});
    EXPECT_EQ(run.exitCode, 2) << c.first;
    EXPECT_EQ(run.errors, std::string("scrunpack: ") + c.first +
                              ": cannot make the directory: " + c.second +
                              " is a symlink, which is not followed\n");
    // Nothing may appear in elsewhere after any refusal.
    EXPECT_TRUE(fs::is_empty(dir_.path() / "elsewhere")) << c.first;
  }
  // A -C naming the symlink itself, an existing directory, is followed, so the files land in
  // elsewhere.
  const ToolRun existing = unpack({"x", "-C", "link"});
  EXPECT_EQ(existing.exitCode, 0) << existing.errors;
  EXPECT_EQ(dir_.read("elsewhere/sun.jpg"), kSun);
}

// The command that the hint gives runs as it is pasted into a shell, in
// any locale.
TEST_F(Unpack, TheHintForAForgottenPackCanBePasted) {
  // The data "UCcafq" gives upper case.jpg "UC", the UTF-8 name "caf" and it's.jpg "q".
  writePack(PackBuilder()
                .slot(1, "upper case.jpg", 1536, 2)
                .slot(2, "caf\xC3\xA9.jpg", 1538, 3)
                .slot(3, "it's.jpg", 1541, 1)
                .data("UCcafq")
                .bytes());
  struct Case {
    std::vector<std::string> arguments;
    const char* locale;
    const char* command;
    const char* extracted;
  };
  // The hint quotes with single quotes, writes an embedded quote as '\'', and in the C locale puts
  // bytes above 0x7F in $'...' with \x escapes; under C.UTF-8 the bytes stay as they are.
  const Case cases[] = {
      {{"x", "UPPER CASE.JPG"},
       "C",
       "scrunpack extract velkoscr 'UPPER CASE.JPG'",
       "upper case.jpg"},
      {{"extract", "*.JPG", "caf*"},
       "C",
       "scrunpack extract velkoscr '*.JPG' 'caf*'",
       "upper case.jpg"},
      {{"x", "caf\xC3\xA9.jpg"},
       "C",
       "scrunpack extract velkoscr $'caf\\xC3\\xA9.jpg'",
       "caf\xC3\xA9.jpg"},
      {{"x", "caf\xC3\xA9.jpg"},
       "C.UTF-8",
       "scrunpack extract velkoscr 'caf\xC3\xA9.jpg'",
       "caf\xC3\xA9.jpg"},
      {{"x", "IT'S.JPG"},
       "C",
       "scrunpack extract velkoscr 'IT'\\''S.JPG'",
       "it's.jpg"},
  };
  // The tool's folder goes first on PATH so that the pasted "scrunpack" runs this build.
  const std::string bin = fs::path(SCRUNPACK_BINARY).parent_path().string();
  for (const Case& c : cases) {
    const std::string locale = std::string("LC_ALL=") + c.locale;
    const ToolRun run = unpack(c.arguments, nullptr, {locale});
    EXPECT_EQ(run.exitCode, 2);
    // The hint follows ": " at the end of standard error.
    const size_t at = run.errors.find(": scrunpack ");
    ASSERT_NE(at, std::string::npos) << run.errors;
    // at + 2 skips the ": ", and size - at - 3 leaves out those two bytes and the final newline.
    const std::string command =
        run.errors.substr(at + 2, run.errors.size() - at - 3);
    EXPECT_EQ(command, c.command);
    TempDir out;
    ToolOptions shell;
    shell.program = "/bin/bash";
    // bash runs the hint as pasted, in dir_, with -C added so the files go to a fresh folder.
    shell.arguments = {"-c", "PATH='" + bin + "':$PATH; cd '" +
                                 dir_.path().string() + "' && " + command +
                                 " -C '" + out.path().string() + "'"};
    shell.environment = {locale};
    const ToolRun pasted = runTool(dir_.path(), shell);
    EXPECT_EQ(pasted.exitCode, 0) << command << ": " << pasted.errors;
    EXPECT_TRUE(out.exists(c.extracted)) << command;
  }
}
#endif

#ifndef _WIN32
// A FIFO with no writer as the pack: every command refuses it at once
// instead of waiting for a writer.
TEST_F(Unpack, AFifoAsThePackIsRefusedWithoutWaiting) {
  // Opening a FIFO for reading blocks until a writer opens it, so a command that simply opened
  // this one would hang; each must refuse it with status 2.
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
