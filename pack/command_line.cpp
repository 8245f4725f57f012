/*
 * Decides from the first argument whether the run packs, prints usage or prints the version, and
 * builds the texts shown for each. The usage text gets the platform's own spelling of the list
 * path put in for every "LIST" placeholder. Only argv[1] is looked at; later arguments never
 * change the command.
 */
#include "pack/command_line.h"

#include <cstring>

#include "list/list_reader.h"
#include "platform/file.h"
#include "version.h"

namespace scrpack {
namespace {

// "LIST" stands for the list file's shown path.
const char kUsage[] =
    "Usage: scrpack [--help | --version]\n"
    "\n"
    "Packs the files named in LIST, one name per line, into the pack file\n"
    "velkoscr, both in the current directory, and shows every name in a\n"
    "status window (or on the console). LIST may be plain bytes or UTF-8,\n"
    "with or without a byte order mark, or UTF-16 with one. An old velkoscr\n"
    "is replaced once the new one is complete; it stays as it was when LIST\n"
    "cannot be read. A file that is not packed as listed gets a problem\n"
    "line, which also goes to standard error unless that is the terminal\n"
    "showing it. Other arguments are ignored.\n"
    "\n"
    "Exit status: 0 when no problem line was shown, 1 otherwise.\n";

}  // namespace

Command commandOf(int argc, const char* const* argv) {
  // No argument, or a null first entry, means a normal packing run.
  if (argc < 2 || argv[1] == nullptr) return Command::kPack;
  const char* argument = argv[1];
  if (std::strcmp(argument, "--help") == 0 ||
      std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "/?") == 0) {
    return Command::kHelp;
  }
  if (std::strcmp(argument, "--version") == 0) return Command::kVersion;
  return Command::kPack;
}

std::string usageText() {
  std::string text = kUsage;
  const std::string list = platform::shownPath(kListPath);
  // Each search resumes after the text just put in, so a shown path that itself contains "LIST" is
  // not replaced again and the loop ends.
  for (size_t at = text.find("LIST"); at != std::string::npos;
       at = text.find("LIST", at + list.size())) {
    // 4 is the length of the placeholder "LIST".
    text.replace(at, 4, list);
  }
  return text;
}

std::string versionText() { return std::string("scrpack ") + kVersion + "\n"; }

std::string ignoredArgumentsText(const std::string& folder) {
  // An empty folder name, as when the working directory cannot be found, is shown as "the current
  // folder".
  return "scrpack: arguments are ignored; packing " +
         platform::shownPath(kListPath) + " in " +
         (folder.empty() ? std::string("the current folder") : folder) + "\n";
}

}  // namespace scrpack
