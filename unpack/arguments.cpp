/*
 * Turns scrunpack's command line into an Arguments value and builds its --help text from the same
 * tables. Each command is a CommandForm listing the Option records it accepts, and each Option
 * carries both its help lines and a function that writes its value into Arguments. parseArguments
 * picks the form from the first argument and lets OptionParser walk the rest, applying options in
 * order and collecting operands. It then takes the first operand as the pack unless -f gave one. A
 * usage error comes back in the returned Arguments' error field, together with whatever was parsed
 * before it.
 */
#include "unpack/arguments.h"

#include <cstddef>
#include <string>
#include <vector>

namespace scrpack {
namespace unpack {
namespace {

// One option: its short and long names, the name of its value (null for a
// flag), its line in --help, and what it sets.
struct Option {
  // Matched only when not '\0', so a nameless option never matches a character of an argument.
  char shortName;        // '\0' when it has none
  const char* longName;  // null when it has none
  // The placeholder shown in help and in "needs" errors; null makes the option a flag that takes
  // no value.
  const char* value;
  const char* help;  // lines after the first start with '\n'
  // Flags are applied with an empty value.
  void (*apply)(Arguments* arguments, const std::string& value);
};

const Option kJson = {'\0', "json", nullptr, "print JSON",
                      [](Arguments* a, const std::string&) { a->json = true; }};
void setPack(Arguments* a, const std::string& value) {
  a->pack = value;
  // Tells parseArguments not to take the first operand as the pack.
  a->packFromOption = true;
}
// For the commands that take NAMEs, and for those that take the pack alone.
const Option kFile = {'f', "file", "PACK",
                      "the pack; every operand is then a NAME", setPack};
// Same setter as kFile; only the help differs, for commands that take no NAMEs.
const Option kFileOnly = {'f', "file", "PACK", "the pack", setPack};
const Option kListDir = {'\0', "list", "DIR",
                         "also compare with DIR/data/flist and the files under"
                         "\nDIR/data as scrpack would pack them now",
                         [](Arguments* a, const std::string& value) {
                           // Set separately so that an empty DIR still counts as given.
                           a->hasListDir = true;
                           a->listDir = value;
                         }};
const Option kDirectory = {
    'C', nullptr, "DIR",
    "write the files under DIR, made with its parents where\nmissing "
    "(never through a symlink)",
    [](Arguments* a, const std::string& value) { a->outputDir = value; }};
const Option kForce = {
    '\0', "force", nullptr, "replace existing files",
    [](Arguments* a, const std::string&) { a->force = true; }};
// Same long name and effect as kForce, with help worded for source.
const Option kIntoData = {
    '\0', "force", nullptr,
    "write into an existing DIR/data, replacing the files\nthere",
    [](Arguments* a, const std::string&) { a->force = true; }};
const Option kStdout = {
    'O', "stdout", nullptr,
    "write the entries' bytes to standard output, in slot\norder, "
    "and nothing else there",
    [](Arguments* a, const std::string&) { a->toStandardOutput = true; }};
const Option kLong = {
    'l', "long", nullptr,
    "also each picture's width and height, from its header",
    [](Arguments* a, const std::string&) { a->longList = true; }};
const Option kOutput = {
    'o', "output", "FILE", "write the sheet to FILE (default: velkoscr.png)",
    [](Arguments* a, const std::string& value) { a->sheetFile = value; }};
const Option kVerbose = {'v', "verbose", nullptr, "name each file written",
                         [](Arguments* a, const std::string&) {
                           a->verbosity = Verbosity::kVerbose;
                         }};
const Option kQuiet = {
    'q', "quiet", nullptr, "print nothing but errors (the default without -v)",
    [](Arguments* a, const std::string&) { a->verbosity = Verbosity::kQuiet; }};

struct CommandForm {
  const char* name;
  // A string, not a char, because "src" is longer than one letter; it is compared with the whole
  // first argument.
  const char* shortName;
  Command command;
  bool takesNames;  // NAME operands after the pack
  const char* help;
  std::vector<const Option*> options;
};

const std::vector<CommandForm>& commands() {
  // Built once on first use, and shared by parsing and the help text.
  static const std::vector<CommandForm> kCommands = {
      {"list",
       "l",
       Command::kList,
       true,
       "one row per entry, or per entry a NAME selects (slot,\n"
       "offset, size, name), then the total of the bytes the pack\n"
       "holds; says on standard error where the pack is cut short\n"
       "(exit status 1) or holds bytes that no entry describes",
       {&kLong, &kJson, &kFile}},
      {"check",
       "t",
       Command::kCheck,
       true,
       "one line for each thing wrong with the pack, or with the\n"
       "entries a NAME selects, every entry decoded as a JPEG\n"
       "picture, then a summary",
       {&kJson, &kListDir, &kFile}},
      {"extract",
       "x",
       Command::kExtract,
       true,
       "write the entries, or those a NAME selects, as files",
       {&kDirectory, &kForce, &kStdout, &kVerbose, &kQuiet, &kFile}},
      {"sheet",
       "s",
       Command::kSheet,
       false,
       "draw every entry as a thumbnail with its slot and name\n"
       "into a PNG contact sheet; says on standard error each\n"
       "entry that is no sound picture (exit status 1)",
       {&kOutput, &kFileOnly}},
      {"show",
       "v",
       Command::kShow,
       false,
       "the contact sheet in a window of any size: arrows, Page\n"
       "Up/Down, Home, End or a click pick, the wheel scrolls,\n"
       "Enter shows the picture, Escape goes back and ends",
       {&kFileOnly}},
      {"source",
       "src",
       Command::kSource,
       false,
       "write DIR/data and the list DIR/data/flist from which\n"
       "scrpack, started in DIR, makes the same pack byte for\n"
       "byte; exit status 1 when no folder can (says why)",
       {&kDirectory, &kIntoData, &kVerbose, &kFileOnly}},
  };
  return kCommands;
}

// Takes the parse by value, so the fields set so far come back with the error.
Arguments failed(Arguments parsed, const std::string& error) {
  parsed.error = error;
  return parsed;
}

// Searches only this command's options, so an option that belongs to another command is unknown
// here.
const Option* findLong(const CommandForm& form, const std::string& name) {
  for (const Option* option : form.options) {
    if (option->longName && name == option->longName) return option;
  }
  return nullptr;
}

const Option* findShort(const CommandForm& form, char name) {
  for (const Option* option : form.options) {
    if (option->shortName != '\0' && option->shortName == name) return option;
  }
  return nullptr;
}

// Walks the arguments after the command; false with |*parsed|'s error set
// when one is wrong.
class OptionParser {
 public:
  OptionParser(const CommandForm& form, const std::vector<std::string>& args,
               Arguments* parsed)
      : form_(form), args_(args), parsed_(parsed) {}

  // Starts at 1 to skip the command word. Options and operands may alternate. A lone "-" is an
  // operand, since its size is under 2, and after "--" every argument is one. -h or --help returns
  // at once, so later arguments, even wrong ones, are never read.
  bool run(std::vector<std::string>* operands) {
    bool ended = false;
    for (next_ = 1; next_ < args_.size();) {
      const std::string& a = args_[next_++];
      if (ended || a.size() < 2 || a[0] != '-') {
        operands->push_back(a);
      } else if (a == "--") {
        ended = true;
      } else if (a == "-h" || a == "--help") {
        parsed_->command = Command::kHelp;
        return true;
      } else if (!(a[1] == '-' ? longOption(a) : shortOptions(a))) {
        return false;
      }
    }
    return true;
  }

 private:
  bool fail(const std::string& error) {
    parsed_->error = error;
    return false;
  }
  std::string unknown(const std::string& option) const {
    return "unknown option '" + option + "' for " + form_.name;
  }
  // Applies |option|, shown as |shown|, with its value: |inlineValue| when
  // the argument held one, else the next argument.
  bool take(const Option& option, const std::string& shown, bool hasInline,
            const std::string& inlineValue) {
    if (hasInline) {
      option.apply(parsed_, inlineValue);
      return true;
    }
    if (next_ >= args_.size()) {
      return fail(shown + " needs " + std::string(option.value));
    }
    option.apply(parsed_, args_[next_++]);
    return true;
  }

  // With no '=', find gives npos and substr takes the rest of the argument. For "--output=a.png"
  // the name is "output" and the value "a.png". "--output=" gives an empty inline value, not the
  // next argument.
  bool longOption(const std::string& a) {
    const size_t equals = a.find('=');
    const std::string name = a.substr(2, equals - 2);
    const Option* option = findLong(form_, name);
    if (!option) return fail(unknown("--" + name));
    const bool hasInline = equals != std::string::npos;
    if (!option->value) {
      if (hasInline) return fail("--" + name + " takes no value");
      option->apply(parsed_, "");
      return true;
    }
    return take(*option, "--" + name, hasInline,
                hasInline ? a.substr(equals + 1) : std::string());
  }

  // Flags may be grouped. For a value option the rest of the group is its value and the loop ends:
  // "-vCout" sets -v, then DIR "out". "-vC out" takes "out" from the next argument.
  bool shortOptions(const std::string& a) {
    for (size_t i = 1; i < a.size(); ++i) {
      const std::string shown = std::string("-") + a[i];
      const Option* option = findShort(form_, a[i]);
      if (!option) return fail(unknown(shown));
      if (option->value) {
        return take(*option, shown, i + 1 < a.size(), a.substr(i + 1));
      }
      option->apply(parsed_, "");
    }
    return true;
  }

  const CommandForm& form_;
  const std::vector<std::string>& args_;
  Arguments* parsed_;
  // Index of the next unread argument, shared by run and take.
  size_t next_ = 1;
};

// For example, kFile gives "  -f, --file PACK", kJson gives "      --json" and kDirectory gives "
// -C DIR".
std::string optionLabel(const Option& option) {
  std::string label = "  ";
  label += option.shortName ? std::string("-") + option.shortName : "  ";
  if (option.longName) {
    label += option.shortName ? ", --" : "  --";
    label += option.longName;
  }
  if (option.value) label += std::string(" ") + option.value;
  return label;
}

// |text| with every line after the first indented by |indent| blanks.
std::string indented(const char* text, size_t indent) {
  std::string out;
  for (const char* c = text; *c; ++c) {
    out += *c;
    if (*c == '\n') out += std::string(indent, ' ');
  }
  return out;
}

}  // namespace

Arguments parseArguments(const std::vector<std::string>& arguments) {
  Arguments parsed;
  if (arguments.empty()) return failed(parsed, "no command given");
  const std::string& first = arguments[0];
  // Help given first returns the Arguments as default-constructed, with no error set.
  if (first == "-h" || first == "--help") return parsed;
  if (first == "--version") {
    parsed.command = Command::kVersion;
    return parsed;
  }
  const CommandForm* form = nullptr;
  for (const CommandForm& c : commands()) {
    // A match on either the full or the short name selects the form.
    if (first == c.name || first == c.shortName) form = &c;
  }
  // A leading option other than help or --version means the command was left out or put later.
  if (!form && !first.empty() && first[0] == '-') {
    return failed(parsed,
                  "the command (list, check, extract, sheet, show or source) "
                  "comes "
                  "before '" +
                      first + "'");
  }
  if (!form) return failed(parsed, "unknown command '" + first + "'");
  parsed.command = form->command;
  std::vector<std::string> operands;
  OptionParser parser(*form, arguments, &parsed);
  // A failed option leaves its error set in parsed; help leaves the command as kHelp. In both
  // cases no operands are taken.
  if (!parser.run(&operands) || parsed.command == Command::kHelp) {
    return parsed;
  }
  // "extract p.pack *.jpg" and "extract -f p.pack *.jpg" both end with pack "p.pack" and names
  // {"*.jpg"}; only the first sets packIsOperand.
  if (!parsed.packFromOption && !operands.empty()) {
    parsed.pack = operands.front();
    parsed.packIsOperand = true;
    operands.erase(operands.begin());
  }
  if (form->takesNames) {
    parsed.names = operands;
  } else if (!operands.empty()) {
    return failed(parsed, std::string(form->name) + " takes one pack, not '" +
                              operands.front() + "'");
  }
  return parsed;
}

std::string usageText() {
  // Answered before any command's options are read.
  static const Option kGeneral[] = {
      {'h', "help", nullptr, "print this help and exit", nullptr},
      {'\0', "version", nullptr, "print the version and exit", nullptr},
  };
  // Labels shorter than 22 columns are padded up to it; "  -f, --file PACK" is 17 wide and gets 5
  // blanks. A longer label puts its help on the next line, indented 22.
  constexpr size_t kHelpColumn = 22;
  const auto line = [](const Option& option) {
    std::string label = optionLabel(option);
    label += label.size() < kHelpColumn
                 ? std::string(kHelpColumn - label.size(), ' ')
                 : "\n" + std::string(kHelpColumn, ' ');
    return label + indented(option.help, kHelpColumn) + "\n";
  };
  std::string text;
  // The first usage line starts with "Usage: " and the later ones with 7 blanks, so the commands
  // line up.
  const char* lead = "Usage: ";
  for (const CommandForm& c : commands()) {
    text += std::string(lead) + "scrunpack " + c.name + "|" + c.shortName +
            " [OPTION...] [PACK]" + (c.takesNames ? " [NAME...]" : "") + "\n";
    lead = "       ";
  }
  text +=
      "       scrunpack --help | --version\n"
      "Lists, checks, extracts and shows the entries of a pack made by "
      "scrpack,\nand writes the folder that scrpack makes it from.\n"
      "PACK defaults to velkoscr; - reads the pack from standard input.\n"
      "A NAME is a shell pattern (*, ?, [...], \\ before one of them) for "
      "the\nstored names, quoted so that the shell leaves it; it also "
      "selects the\nentries below it, and one that ends in / only those.\n"
      "Options may stand anywhere after the command; -- ends them.\n";
  for (const CommandForm& c : commands()) {
    // A command's help is indented by 2 after its first line.
    text += std::string("\n") + c.name + ", " + c.shortName + ": " +
            indented(c.help, 2) + "\n";
    for (const Option* option : c.options) text += line(*option);
  }
  text += "\n";
  for (const Option& option : kGeneral) text += line(option);
  text +=
      "\n"
      "Exit status:\n"
      "  0  fine\n"
      "  1  problems found: a pack cut short, entries outside it, pictures "
      "that\n     are not sound, files not extracted, a NAME that selects "
      "nothing\n"
      "  2  usage error, a pack that cannot be read, a file that is no "
      "pack (its\n     first 48 bytes are not all zero; check reports it "
      "as a problem), a\n     directory that cannot be made, or no "
      "display\n";
  return text;
}

}  // namespace unpack
}  // namespace scrpack
