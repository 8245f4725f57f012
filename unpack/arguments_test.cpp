/*
 * Tests parseArguments and usageText against tables of cases. Each good command line is held to
 * its command, pack, operand flag, NAMEs and a one-string summary of its other settings. Each
 * faulty one is held to its exact error. The help text must hold every usage line and option, keep
 * its lines to 79 columns, and say of NAMEs what the parser accepts.
 */
#include "unpack/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scrpack {
namespace unpack {
namespace {

// What a command line comes to, in a few fields that a case checks.
struct Parsed {
  Command command;
  std::string pack;
  // Expected false both for the default pack and for one given by -f.
  bool packIsOperand;
  std::vector<std::string> names;
  std::string summary;  // the other settings, as summaryOf() writes them
};

// Writes only the settings that differ from their defaults, each followed by a space, in this
// fixed order whatever order the command line used: -vOCdir comes out as "C=dir stdout verbose ".
// The -l flag and the sheet file are left out; PictureCommandsAndTheirOptions checks them.
std::string summaryOf(const Arguments& a) {
  std::string s;
  if (a.json) s += "json ";
  if (a.hasListDir) s += "list=" + a.listDir + " ";
  if (a.outputDir != ".") s += "C=" + a.outputDir + " ";
  if (a.force) s += "force ";
  if (a.toStandardOutput) s += "stdout ";
  if (a.verbosity == Verbosity::kVerbose) s += "verbose ";
  if (a.verbosity == Verbosity::kQuiet) s += "quiet ";
  return s;
}

TEST(Arguments, CommandsOptionsAndOperands) {
  struct Case {
    std::vector<std::string> arguments;
    Parsed parsed;
  };
  const Command kList = Command::kList, kCheck = Command::kCheck,
                kExtract = Command::kExtract, kHelp = Command::kHelp;
  // With -f every operand is a NAME, even one before it (x a.jpg -fp). The last of repeated -f, or
  // of -q and -v, wins. A long option's value runs from its first '=', so --file=a=b gives pack
  // a=b. Words after "--" are operands. A bundle hands its rest to -C, as in -vOCdir.
  const Case cases[] = {
      {{"list"}, {kList, "velkoscr", false, {}, ""}},
      {{"l", "p"}, {kList, "p", true, {}, ""}},
      {{"list", "--json", "-"}, {kList, "-", true, {}, "json "}},
      {{"list", "-f", "-"}, {kList, "-", false, {}, ""}},
      {{"list", "--file=a=b"}, {kList, "a=b", false, {}, ""}},
      {{"list", "--", "--json"}, {kList, "--json", true, {}, ""}},
      {{"list", "-f", "velkoscr", "img*"},
       {kList, "velkoscr", false, {"img*"}, ""}},
      {{"l", "p", "a*", "b/"}, {kList, "p", true, {"a*", "b/"}, ""}},
      {{"t", "p", "--json", "a*"}, {kCheck, "p", true, {"a*"}, "json "}},
      {{"check", "--json", "my.pack", "--list", "work"},
       {kCheck, "my.pack", true, {}, "json list=work "}},
      {{"t", "--list=w"}, {kCheck, "velkoscr", false, {}, "list=w "}},
      {{"extract", "p", "-C", "out", "a.jpg", "--force", "--", "-b.jpg"},
       {kExtract, "p", true, {"a.jpg", "-b.jpg"}, "C=out force "}},
      {{"x", "-O", "p", "*.jpg", "b"},
       {kExtract, "p", true, {"*.jpg", "b"}, "stdout "}},
      {{"x", "--stdout", "-f", "p", "*.jpg"},
       {kExtract, "p", false, {"*.jpg"}, "stdout "}},
      {{"x", "a.jpg", "-fp"}, {kExtract, "p", false, {"a.jpg"}, ""}},
      {{"x", "-vOCdir", "p"},
       {kExtract, "p", true, {}, "C=dir stdout verbose "}},
      {{"x", "-vqf", "-", "n"}, {kExtract, "-", false, {"n"}, "quiet "}},
      {{"x", "-qv"}, {kExtract, "velkoscr", false, {}, "verbose "}},
      {{"x", "-f", "a", "-f", "b"}, {kExtract, "b", false, {}, ""}},
      {{"x", "-"}, {kExtract, "-", true, {}, ""}},
      {{"check", "-h"}, {kHelp, "velkoscr", false, {}, ""}},
      {{"x", "a", "--help", "--bogus"}, {kHelp, "a", true, {}, ""}},
      {{"--help"}, {kHelp, "velkoscr", false, {}, ""}},
      {{"--version"}, {Command::kVersion, "velkoscr", false, {}, ""}},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The words joined with spaces label a failing case.
    for (const std::string& a : c.arguments) shown += a + " ";
    const Arguments a = parseArguments(c.arguments);
    EXPECT_EQ(a.error, "") << shown;
    EXPECT_EQ(a.command, c.parsed.command) << shown;
    // --help is taken without an error even when an unknown option follows it (x a --help
    // --bogus). A help case's other fields are not compared.
    if (a.command == Command::kHelp) continue;
    EXPECT_EQ(a.pack, c.parsed.pack) << shown;
    EXPECT_EQ(a.packIsOperand, c.parsed.packIsOperand) << shown;
    EXPECT_EQ(a.names, c.parsed.names) << shown;
    EXPECT_EQ(summaryOf(a), c.parsed.summary) << shown;
  }
}

TEST(Arguments, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  // Unknown options are named with their command, and an unknown letter in a bundle is named alone
  // (-x from -vx). A value-taking option that ends the line, even inside -vC, names its value.
  // --js is not accepted for --json.
  const Case cases[] = {
      {{}, "no command given"},
      {{"unpack"}, "unknown command 'unpack'"},
      {{"--json", "list"},
       "the command (list, check, extract, sheet, show or source) comes before "
       "'--json'"},
      {{"sheet", "a", "b"}, "sheet takes one pack, not 'b'"},
      {{"sheet", "-f", "p", "a"}, "sheet takes one pack, not 'a'"},
      {{"list", "--force"}, "unknown option '--force' for list"},
      {{"list", "-C", "x"}, "unknown option '-C' for list"},
      {{"list", "-O"}, "unknown option '-O' for list"},
      {{"list", "--js"}, "unknown option '--js' for list"},
      {{"check", "--list"}, "--list needs DIR"},
      {{"extract", "-C"}, "-C needs DIR"},
      {{"extract", "-vC"}, "-C needs DIR"},
      {{"extract", "-f"}, "-f needs PACK"},
      {{"extract", "--json"}, "unknown option '--json' for extract"},
      {{"extract", "--force=yes"}, "--force takes no value"},
      {{"extract", "-vx"}, "unknown option '-x' for extract"},
      {{"check", "--bogus"}, "unknown option '--bogus' for check"},
      {{"check", "-l"}, "unknown option '-l' for check"},
      {{"sheet", "-o"}, "-o needs FILE"},
      {{"sheet", "--json"}, "unknown option '--json' for sheet"},
      {{"show", "a", "b"}, "show takes one pack, not 'b'"},
      {{"source", "a", "b"}, "source takes one pack, not 'b'"},
      {{"src", "-O"}, "unknown option '-O' for source"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseArguments(c.arguments).error, c.error) << c.error;
  }
}

// The settings that summaryOf leaves out: list -l, the sheet file with its default and --output=
// form, show's pack from -f, and source's bundled -vC with --force.
TEST(Arguments, PictureCommandsAndTheirOptions) {
  Arguments a = parseArguments({"l", "-l", "p"});
  EXPECT_EQ(a.error, "");
  EXPECT_TRUE(a.longList);
  EXPECT_EQ(a.pack, "p");
  a = parseArguments({"sheet", "p", "-o", "s.png"});
  EXPECT_EQ(a.error, "");
  EXPECT_EQ(a.command, Command::kSheet);
  EXPECT_EQ(a.pack, "p");
  EXPECT_EQ(a.sheetFile, "s.png");
  EXPECT_EQ(parseArguments({"s", "--output=x.png"}).sheetFile, "x.png");
  EXPECT_EQ(parseArguments({"sheet"}).sheetFile, "velkoscr.png");
  a = parseArguments({"v", "-f", "q"});
  EXPECT_EQ(a.command, Command::kShow);
  EXPECT_EQ(a.pack, "q");
  a = parseArguments({"src", "-vC", "d", "p", "--force"});
  EXPECT_EQ(a.error, "");
  EXPECT_EQ(a.command, Command::kSource);
  EXPECT_EQ(a.outputDir, "d");
  EXPECT_EQ(a.pack, "p");
  EXPECT_TRUE(a.force);
  EXPECT_EQ(a.verbosity, Verbosity::kVerbose);
}

TEST(Arguments, HelpNamesEveryCommandAndOption) {
  const std::string help = usageText();
  for (const char* part :
       {"scrunpack list|l", "scrunpack check|t", "scrunpack extract|x",
        "  -O, --stdout ", "  -f, --file PACK ", "      --list DIR ",
        "  -C DIR ", "  -v, --verbose ", "  -q, --quiet ", "      --force ",
        "      --json ", "  -h, --help ", "      --version ",
        "scrunpack sheet|s", "scrunpack show|v", "scrunpack source|src",
        "  -l, --long ", "  -o, --output FILE "}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // Each line ended by a newline may hold at most 79 characters; end - start is its length without
  // the newline.
  size_t start = 0;
  for (size_t end; (end = help.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

// What the help says of each command agrees with what the parser takes:
// NAMEs in its usage line and in its -f line where it takes them.
TEST(Arguments, HelpSaysWhatEachCommandTakes) {
  const std::string help = usageText();
  struct Case {
    const char* command;
    bool takesNames;
  };
  const Case cases[] = {{"list", true},
                        {"check", true},
                        {"extract", true},
                        {"sheet", false},
                        {"show", false}};
  for (const Case& c : cases) {
    const std::string name = c.command;
    // The usage line runs from "scrunpack NAME|" to its newline. The section runs from a line
    // starting "NAME, " to the next blank line. Its -f line must speak of NAMEs exactly when the
    // usage line shows [NAME...].
    const size_t usage = help.find("scrunpack " + name + "|");
    ASSERT_NE(usage, std::string::npos) << name;
    const std::string usageLine =
        help.substr(usage, help.find('\n', usage) - usage);
    EXPECT_EQ(usageLine.find("[NAME...]") != std::string::npos, c.takesNames)
        << usageLine;
    const size_t section = help.find("\n" + name + ", ");
    ASSERT_NE(section, std::string::npos) << name;
    const size_t next = help.find("\n\n", section + 1);
    const std::string text = help.substr(section, next - section);
    const size_t file = text.find("-f, --file PACK");
    ASSERT_NE(file, std::string::npos) << text;
    const std::string fileLine =
        text.substr(file, text.find('\n', file) - file);
    EXPECT_EQ(
        fileLine.find("every operand is then a NAME") != std::string::npos,
        c.takesNames)
        << fileLine;
    // And the parser agrees: a second operand is a NAME or an error.
    const Arguments parsed = parseArguments({c.command, "p", "n*"});
    // For sheet and show the second operand n* is an error; for list, check and extract it becomes
    // a NAME.
    EXPECT_EQ(parsed.error.empty(), c.takesNames) << parsed.error;
  }
  for (const char* status :
       {"Exit status:\n  0  fine\n", "\n  1  problems found: a pack cut short",
        "\n  2  usage error, a pack that cannot be read, a file that is no "
        "pack"}) {
    EXPECT_NE(help.find(status), std::string::npos) << status;
  }
}

}  // namespace
}  // namespace unpack
}  // namespace scrpack
