// Lists as editors and shells write them, and problems that stay in sight:
// the tool as a process, on Linux and on Windows (under wine), with the
// pack's bytes and the files in data/ checked afterwards.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <set>
#include <string>
#include <vector>

#include "tests/expected_output.h"
#include "tests/hex.h"
#include "tests/process.h"
#include "tests/temp_dir.h"

namespace scrpack {
namespace test {
namespace {

namespace fs = std::filesystem;

const std::string kCafe = "caf\xC3\xA9.jpg";                // café
const std::string kNihon = "\xE6\x97\xA5\xE6\x9C\xAC.jpg";  // 日本

// Names are UTF-8 bytes; the file system gets them as such on Linux and
// as the characters they encode on Windows.
fs::path under(const TempDir& dir, const std::string& utf8) {
  return dir.path() / fs::u8path(utf8);
}

void writeNamed(const TempDir& dir, const std::string& utf8,
                const std::string& bytes) {
  fs::create_directories(under(dir, utf8).parent_path());
  writeFile(under(dir, utf8), bytes);
}

// The files in data/, as UTF-8 names.
std::set<std::string> dataFiles(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path() / "data")) {
    names.insert(entry.path().filename().u8string());
  }
  return names;
}

// The stored name of a |name| that is not UTF-8: lowered byte by byte, A-Z
// and the bytes that the user's character-type locale calls upper case (on
// Windows that is the system's code page).
std::string lowered(const std::string& name) {
  std::setlocale(LC_CTYPE, "");
  std::string out = name;
  for (char& c : out) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z') {
      c = static_cast<char>(b + 32);
    } else if (b >= 0x80 && std::isupper(b)) {
      c = static_cast<char>(std::tolower(b));
    }
  }
  std::setlocale(LC_CTYPE, "C");
  return out;
}

std::string utf16(const std::string& ascii, bool bigEndian) {
  std::string out;
  for (char c : ascii) {
    out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
  }
  return out;
}

// One list, written as editors and shells write it: every encoding packs
// the same three files and creates nothing.
TEST(ListEncodings, EachPacksWhatItNames) {
  const std::string cafe16le =
      hexBytes("63 00 61 00 66 00 E9 00") + utf16(".jpg", false);
  const std::string nihon16le = hexBytes("E5 65 2C 67") + utf16(".jpg", false);
  const std::string cafe16be =
      hexBytes("00 63 00 61 00 66 00 E9") + utf16(".jpg", true);
  const std::string nihon16be = hexBytes("65 E5 67 2C") + utf16(".jpg", true);
  const std::string crlf16le = utf16("\r\n", false);
  const std::string crlf16be = utf16("\r\n", true);
  struct Case {
    const char* what;
    std::string list;
    bool ascii;  // names only a.jpg
  };
  const Case cases[] = {
      {"plain bytes, LF", "a.jpg\n", true},
      {"plain bytes, CR LF", "a.jpg\r\n", true},
      {"UTF-8 with accents and CJK, LF",
       "a.jpg\n" + kCafe + "\n" + kNihon + "\n", false},
      {"UTF-8, CR LF", "a.jpg\r\n" + kCafe + "\r\n" + kNihon + "\r\n", false},
      {"UTF-8 with a byte order mark",
       "\xEF\xBB\xBF"
       "a.jpg\r\n" +
           kCafe + "\r\n" + kNihon + "\r\n",
       false},
      {"UTF-16 LE with its mark",
       "\xFF\xFE" + utf16("a.jpg", false) + crlf16le + cafe16le + crlf16le +
           nihon16le + crlf16le,
       false},
      {"UTF-16 BE with its mark",
       "\xFE\xFF" + utf16("a.jpg", true) + crlf16be + cafe16be + crlf16be +
           nihon16be,
       false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("data/flist", c.list);
    dir.write("data/a.jpg", "A");
    writeNamed(dir, "data/" + kCafe, "CAFE");
    writeNamed(dir, "data/" + kNihon, "NIHON");
    const ToolRun result = runTool(dir.path());
    EXPECT_EQ(result.exitCode, 0) << c.what << "\n" << result.output;
    std::vector<std::string> names = {"a.jpg"};
    std::vector<Entry> entries = {{"a.jpg", "A"}};
    if (!c.ascii) {
      names.insert(names.end(), {kCafe, kNihon});
      // UTF-8 names keep every byte but A-Z, on every system.
      entries.push_back({kCafe, "CAFE"});
      entries.push_back({kNihon, "NIHON"});
    }
    EXPECT_EQ(result.output, linesOf(names)) << c.what;
    EXPECT_EQ(toHex(dir.read("velkoscr")), toHex(packOf(entries))) << c.what;
    EXPECT_EQ(dataFiles(dir),
              (std::set<std::string>{"a.jpg", kCafe, kNihon, "flist"}))
        << c.what << ": nothing created";
    EXPECT_EQ(result.errors, "") << c.what;
  }
}

// A UTF-8 name that is not there is created under that name, never under
// another reading of its bytes (on Windows, the system's code page).
TEST(ListEncodings, MissingUtf8NameIsCreatedAsWritten) {
  TempDir dir;
  const std::string name = "nouveau\xC3\xA9.jpg";  // nouveaué.jpg
  dir.write("data/flist", name + "\r\n");
  const ToolRun result = runTool(dir.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output,
            passes({name, name + ": not found; packed with size 0"}, {name}));
  EXPECT_EQ(dataFiles(dir), (std::set<std::string>{name, "flist"}));
}

// A UTF-16 list that is not UTF-16 where it names a file: the name's
// bytes are shown, nothing is opened or created for them, and the problem
// reaches standard error too.
TEST(ListEncodings, MisreadUtf16NameCreatesNothing) {
  TempDir dir;
  const std::string lone = hexBytes("00 D8");  // a high surrogate alone
  dir.write("data/flist", "\xFF\xFE" + utf16("x", false) + lone +
                              utf16(".jpg\r\na.jpg", false) + "\x62");
  dir.write("data/a.jpg", "A");
  const ToolRun result = runTool(dir.path());
  EXPECT_EQ(result.exitCode, 1);
  const std::string misread = "x\xED\xA0\x80.jpg";
  const std::string odd = "a.jpg\xFF";  // the odd last byte
  const std::string problem = ": not UTF-16 in the list; packed with size 0";
  EXPECT_EQ(
      result.output,
      passes({misread, misread + problem, odd, odd + problem}, {misread, odd}));
  EXPECT_EQ(dataFiles(dir), (std::set<std::string>{"a.jpg", "flist"}));
  EXPECT_EQ(dir.read("velkoscr"),
            packOf({{lowered(misread), ""}, {lowered(odd), ""}}));
  EXPECT_EQ(result.errors, "scrpack: " + misread + problem +
                               "\nscrpack: " + odd + problem + "\n");
}

// A list saved as UTF-16 without a byte order mark is read as bytes: every
// line holds zero bytes, which are said, and no file is made for the
// letters before them.
TEST(ListEncodings, Utf16WithoutItsMarkCreatesNothing) {
  TempDir dir;
  dir.write("data/flist", utf16("b.jpg\r\nsun.jpg\r\n", false));
  const ToolRun result = runTool(dir.path());
  EXPECT_EQ(result.exitCode, 1);
  size_t said = 0;
  for (size_t at = result.errors.find(": zero byte in the name;");
       at != std::string::npos;
       at = result.errors.find(": zero byte in the name;", at + 1)) {
    ++said;
  }
  EXPECT_EQ(said, 2u) << result.errors;
  EXPECT_EQ(dataFiles(dir), (std::set<std::string>{"flist"}));
}

// A name misspelt once: the first run creates the empty file, and the
// second does not pass it off as packed.
TEST(ProblemsInSight, EmptyFileIsSaidOnEveryRun) {
  TempDir dir;
  dir.write("data/flist", "Sunset.jpg\nsun.jpg\n");
  dir.write("data/sun.jpg", "SUN");
  const std::string notFound = "Sunset.jpg: not found; packed with size 0";
  const std::string empty = "Sunset.jpg: empty; packed with size 0";
  const ToolRun first = runTool(dir.path());
  EXPECT_EQ(first.exitCode, 1);
  EXPECT_EQ(first.output, passes({"Sunset.jpg", notFound, "sun.jpg"},
                                 {"Sunset.jpg", "sun.jpg"}));
  const ToolRun second = runTool(dir.path());
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.output, passes({"Sunset.jpg", empty, "sun.jpg"},
                                  {"Sunset.jpg", "sun.jpg"}));
  EXPECT_EQ(second.errors, "scrpack: " + empty + "\n");
  EXPECT_EQ(dir.read("velkoscr"),
            packOf({{"sunset.jpg", ""}, {"sun.jpg", "SUN"}}));
}

// With standard output in a file, the problems still reach the user on
// standard error; standard output holds the same bytes as ever.
TEST(ProblemsInSight, RedirectedRunSaysItsProblemsOnStandardError) {
  TempDir dir;
  dir.write("data/flist", "gone.jpg\na.jpg\n\n");
  dir.write("data/a.jpg", "A");
  const ToolRun result = runTool(dir.path());
  EXPECT_EQ(result.exitCode, 1);
  const std::string gone = "gone.jpg: not found; packed with size 0";
  const std::string blank = "(empty line): packed with size 0";
  EXPECT_EQ(result.output, passes({"gone.jpg", gone, "a.jpg", "", blank},
                                  {"gone.jpg", "a.jpg", ""}));
  EXPECT_EQ(result.errors, "scrpack: " + gone + "\nscrpack: " + blank + "\n");

  TempDir empty;
  const ToolRun noList = runTool(empty.path());
  EXPECT_EQ(noList.exitCode, 1);
  EXPECT_EQ(noList.output, ::scrpack::test::noList(true)) << "no final line";
  EXPECT_EQ(
      noList.errors,
      "scrpack: " + noList.output.substr(0, noList.output.size() - 2) + "\n");
  EXPECT_FALSE(empty.exists("velkoscr"));
}

}  // namespace
}  // namespace test
}  // namespace scrpack
