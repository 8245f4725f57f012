// The command line of scrunpack: a command, its options and operands. Each
// command has a table of the options it takes (arguments.cpp); --help is
// made from the same tables.
#ifndef SCRPACK_UNPACK_ARGUMENTS_H_
#define SCRPACK_UNPACK_ARGUMENTS_H_

#include <string>
#include <vector>

namespace scrpack {
namespace unpack {

enum class Command {
  kHelp,
  kVersion,
  kList,
  kCheck,
  kExtract,
  kSheet,
  kShow,
  kSource
};

enum class Verbosity { kQuiet, kNormal, kVerbose };

// The pack operand that stands for standard input.
constexpr char kStandardInputPack[] = "-";

struct Arguments {
  Command command = Command::kHelp;
  std::string pack = "velkoscr";
  // The pack came from the first operand, so it may be a NAME given
  // without its pack (list, check, extract).
  bool packIsOperand = false;
  bool packFromOption = false;  // -f PACK
  bool json = false;            // list, check
  bool longList = false;        // list -l: each picture's size too
  bool hasListDir = false;      // check --list DIR
  std::string listDir;
  std::string outputDir = ".";               // extract, source -C DIR
  bool force = false;                        // extract, source --force
  bool toStandardOutput = false;             // extract -O
  Verbosity verbosity = Verbosity::kNormal;  // extract -v, -q; source -v
  std::vector<std::string> names;            // list, check, extract: patterns
  std::string sheetFile = "velkoscr.png";    // sheet -o FILE
  // What is wrong with the command line; empty when it is usable.
  std::string error;
};

// Parses the arguments after the program's name. The command comes first
// (or --help, --version); options may stand before, between or after the
// operands, "--" ends them. Short options may be bundled (-vC DIR), a long
// option's value may follow after '=' (--file=PACK).
Arguments parseArguments(const std::vector<std::string>& arguments);

// The text of --help, made from the tables of commands and options.
std::string usageText();

}  // namespace unpack
}  // namespace scrpack

#endif  // SCRPACK_UNPACK_ARGUMENTS_H_
