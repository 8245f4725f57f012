#include "unpack/arguments.h"

namespace scrpack {
namespace unpack {

const char kUsage[] =
    "Usage: scrunpack list [PACK] [-l] [--json]\n"
    "       scrunpack check [PACK] [--json] [--list DIR]\n"
    "       scrunpack extract [PACK] [-C DIR] [--force] [NAME...]\n"
    "       scrunpack sheet [PACK] [-o FILE.png]\n"
    "       scrunpack show [PACK]\n"
    "Lists, checks, extracts and shows the entries of a pack made by "
    "scrpack.\n"
    "PACK defaults to velkoscr.\n"
    "\n"
    "  list        one row per entry: slot, offset, size, name; with -l\n"
    "              (--long), also the picture's width and height\n"
    "  check       one line for each thing wrong with the pack, every entry\n"
    "              decoded as a JPEG picture; with --list,\n"
    "              also compare it with DIR/data/flist and the files under\n"
    "              DIR/data as scrpack would pack them now\n"
    "  extract     write the entries, or the named ones, as files under DIR\n"
    "              (default: the current directory)\n"
    "  sheet       draw every entry as a thumbnail with its slot and name\n"
    "              into a PNG contact sheet (default: velkoscr.png)\n"
    "  show        the contact sheet in a window: arrows or a click pick,\n"
    "              Enter shows the picture, Escape goes back and ends\n"
    "\n"
    "  --json      print JSON\n"
    "  -l, --long  list each picture's width and height too\n"
    "  -C DIR      extract into DIR, which must exist\n"
    "  --force     replace existing files when extracting\n"
    "  -o FILE     write the sheet to FILE\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "Exit status: 0 fine, 1 problems found, 2 usage error, unreadable "
    "pack or no display.\n";

namespace {

struct CommandName {
  const char* name;
  Command command;
};

const CommandName kCommands[] = {
    {"list", Command::kList},       {"check", Command::kCheck},
    {"extract", Command::kExtract}, {"sheet", Command::kSheet},
    {"show", Command::kShow},
};

Arguments failed(Arguments parsed, const std::string& error) {
  parsed.error = error;
  return parsed;
}

}  // namespace

Arguments parseArguments(const std::vector<std::string>& arguments) {
  Arguments parsed;
  if (arguments.empty()) return failed(parsed, "no command given");
  const std::string& first = arguments[0];
  if (first == "-h" || first == "--help") return parsed;
  if (first == "--version") {
    parsed.command = Command::kVersion;
    return parsed;
  }
  bool known = false;
  for (const CommandName& c : kCommands) {
    if (first == c.name) {
      parsed.command = c.command;
      known = true;
    }
  }
  if (!known) return failed(parsed, "unknown command '" + first + "'");
  const Command command = parsed.command;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
      operands.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "-h" || a == "--help") {
      parsed.command = Command::kHelp;
      return parsed;
    } else if (a == "--json" &&
               (command == Command::kList || command == Command::kCheck)) {
      parsed.json = true;
    } else if ((a == "-l" || a == "--long") && command == Command::kList) {
      parsed.longList = true;
    } else if (a == "-o" && command == Command::kSheet) {
      if (!hasValue) return failed(parsed, "-o needs a file name");
      parsed.sheetFile = arguments[++i];
    } else if (a == "--list" && command == Command::kCheck) {
      if (!hasValue) return failed(parsed, "--list needs a directory");
      parsed.hasListDir = true;
      parsed.listDir = arguments[++i];
    } else if (a == "-C" && command == Command::kExtract) {
      if (!hasValue) return failed(parsed, "-C needs a directory");
      parsed.outputDir = arguments[++i];
    } else if ((a == "--force" || a == "-f") && command == Command::kExtract) {
      parsed.force = true;
    } else {
      return failed(parsed, "unknown option '" + a + "' for " + first);
    }
  }
  if (!operands.empty()) {
    parsed.pack = operands[0];
    operands.erase(operands.begin());
  }
  if (command == Command::kExtract) {
    parsed.names = operands;
  } else if (!operands.empty()) {
    return failed(parsed, first + " takes one pack, not '" + operands[0] + "'");
  }
  return parsed;
}

}  // namespace unpack
}  // namespace scrpack
