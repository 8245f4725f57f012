// scrunpack: lists, checks and extracts the entries of a pack.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/system.h"
#include "unpack/arguments.h"
#include "unpack/commands.h"
#include "unpack/name_text.h"
#include "unpack/standard_streams.h"
#include "version.h"

int main(int argc, char** argv) {
  // Comparing with a list lowers names as the packer does, in the user's
  // character-type locale, which also says whether names may be shown as
  // UTF-8.
  std::setlocale(LC_CTYPE, "");
  scrpack::unpack::setShownNameStyle(scrpack::unpack::outputNameStyle());
  const scrpack::unpack::Arguments arguments = scrpack::unpack::parseArguments(
      scrpack::platform::commandArguments(argc, argv));
  if (!arguments.error.empty()) {
    std::fprintf(stderr, "scrunpack: %s\n%s", arguments.error.c_str(),
                 "Try 'scrunpack --help' for more information.\n");
    return scrpack::unpack::kExitUnusable;
  }
  int status = scrpack::unpack::kExitFine;
  switch (arguments.command) {
    case scrpack::unpack::Command::kHelp:
      std::fputs(scrpack::unpack::usageText().c_str(), stdout);
      break;
    case scrpack::unpack::Command::kVersion:
      std::printf("scrunpack %s\n", scrpack::kVersion);
      break;
    case scrpack::unpack::Command::kList:
      status = scrpack::unpack::runList(arguments);
      break;
    case scrpack::unpack::Command::kCheck:
      status = scrpack::unpack::runCheck(arguments);
      break;
    case scrpack::unpack::Command::kExtract:
      status = scrpack::unpack::runExtract(arguments);
      break;
    case scrpack::unpack::Command::kSheet:
      status = scrpack::unpack::runSheet(arguments);
      break;
    case scrpack::unpack::Command::kShow:
      status = scrpack::unpack::runShow(arguments);
      break;
    case scrpack::unpack::Command::kSource:
      status = scrpack::unpack::runSource(arguments);
      break;
  }
  // A listing cut short by a full disk or a closed pipe is no listing.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "scrunpack: cannot write the output\n");
    return scrpack::unpack::kExitUnusable;
  }
  return status;
}
