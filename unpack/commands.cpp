/*
 * Carries out the list, check, extract and sheet commands on a pack opened through openPackSource.
 * Results go to standard output, and complaints go to standard error through complain. list,
 * extract and sheet open the pack through openPack, which gives hintAtForgottenPack the first
 * word. check opens the pack itself, so a truncated file or one that is no pack becomes a reported
 * finding. Every command selects entries through selectOrComplain, and a pattern that matches
 * nothing raises the exit status to kExitProblems while the matched entries are still handled.
 */
#include "unpack/commands.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "format/pack_format.h"
#include "pictures/contact_sheet.h"
#include "pictures/png_file.h"
#include "platform/replacement_file.h"
#include "platform/signals.h"
#include "reader/pack_reader.h"
#include "unpack/check_rules.h"
#include "unpack/entry_path.h"
#include "unpack/entry_pictures.h"
#include "unpack/list_plan.h"
#include "unpack/name_pattern.h"
#include "unpack/name_text.h"
#include "unpack/output_tree.h"
#include "unpack/pack_input.h"
#include "unpack/pack_shape.h"
#include "unpack/standard_streams.h"

namespace scrpack {
namespace unpack {
namespace {

void complain(const std::string& message) {
  std::fprintf(stderr, "scrunpack: %s\n", message.c_str());
}

// Prints only the findings of |severity| as a JSON array. The separator starts empty, so the first
// element gets no comma. Whether it is still empty at the end decides between "[]" and a closing
// bracket on its own indented line.
void printFindingsJson(const std::vector<Finding>& findings,
                       Severity severity) {
  const char* separator = "";
  std::printf("[");
  for (const Finding& f : findings) {
    if (f.severity != severity) continue;
    std::printf("%s\n    {\"slot\": %d, \"message\": %s}", separator, f.slot,
                jsonText(f.message).c_str());
    separator = ",";
  }
  std::printf("%s]", *separator ? "\n  " : "");
}

// Every finding that is not a problem counts as a warning in the summary. JSON output splits the
// findings into two arrays by severity, while text output lists them in the given order and then
// adds a summary line. Warnings alone still give kExitFine.
int reportFindings(const Arguments& arguments, size_t entries,
                   const std::vector<Finding>& findings) {
  size_t problems = 0;
  for (const Finding& f : findings) {
    if (f.severity == Severity::kProblem) ++problems;
  }
  const size_t warnings = findings.size() - problems;
  if (arguments.json) {
    std::printf("{\n  \"pack\": %s,\n  \"entries\": %zu,\n  \"problems\": ",
                jsonText(arguments.pack).c_str(), entries);
    printFindingsJson(findings, Severity::kProblem);
    std::printf(",\n  \"warnings\": ");
    printFindingsJson(findings, Severity::kWarning);
    std::printf("\n}\n");
  } else {
    for (const Finding& f : findings) {
      std::printf("%s: %s\n",
                  f.severity == Severity::kProblem ? "problem" : "warning",
                  f.message.c_str());
    }
    // Each count picks its own singular or plural, as in "1 entry, 0 problems, 2 warnings".
    std::printf("%s: %zu %s, %zu %s, %zu %s\n",
                shownPackName(arguments.pack).c_str(), entries,
                entries == 1 ? "entry" : "entries", problems,
                problems == 1 ? "problem" : "problems", warnings,
                warnings == 1 ? "warning" : "warnings");
  }
  return problems > 0 ? kExitProblems : kExitFine;
}

// The commands that take NAMEs after the pack; null for the others.
const char* commandWithNames(Command command) {
  switch (command) {
    case Command::kList:
      return "list";
    case Command::kCheck:
      return "check";
    case Command::kExtract:
      return "extract";
    default:
      return nullptr;
  }
}

// The command that was meant when the pack operand is a NAME of the default
// pack given without it, written to be pasted into the shell; empty when
// it is none.
std::string meantCommand(const Arguments& arguments) {
  // A default-constructed Arguments supplies the default pack name, both to compare against and to
  // search.
  const Arguments defaults;
  const char* command = commandWithNames(arguments.command);
  // Only list, check and extract take names, and only a pack given as an operand can have been a
  // NAME. The default pack itself and standard input never are.
  if (!command || !arguments.packIsOperand || arguments.pack == defaults.pack ||
      arguments.pack == kStandardInputPack) {
    return "";
  }
  PackReader fallback;
  // When the default pack cannot be opened, there is no suggestion to make.
  if (fallback.open(defaults.pack) != PackError::kNone) return "";
  const NamePattern pattern(arguments.pack);
  // The first item that the operand selects as a pattern is enough: the command is built once and
  // returned.
  for (const PackItem& item : fallback.items()) {
    if (!pattern.selects(item.name)) continue;
    std::string meant =
        std::string("scrunpack ") + command + " " + shellWord(defaults.pack);
    // When the operand or any NAME starts with a dash, " -- " goes before them so the pasted
    // command does not take them as options. For example, operand -x gives list, the default pack,
    // --, then -x.
    bool dashes = arguments.pack[0] == '-';
    for (const std::string& name : arguments.names) {
      dashes = dashes || (!name.empty() && name[0] == '-');
    }
    meant += (dashes ? " -- " : " ") + shellWord(arguments.pack);
    for (const std::string& name : arguments.names) {
      meant += " " + shellWord(name);
    }
    return meant;
  }
  return "";
}

// Says when the pack operand, which cannot be read as a pack (|opened| is
// null) or is no pack, is a NAME of the default pack given without it;
// true when it said so.
bool hintAtForgottenPack(const Arguments& arguments, const PackReader* opened) {
  // A pack that opened and that judgeShape accepts never gets the hint. A file that did not open,
  // or that opened but is no pack, is looked up in the default pack.
  if (opened && judgeShape(*opened).notAPack.empty()) return false;
  const std::string command = meantCommand(arguments);
  if (command.empty()) return false;
  // Returning true tells the caller that the complaint is made, so it stops with kExitUnusable
  // without a second message.
  complain(shownName(arguments.pack) + ": " +
           (opened ? "not a pack" : "cannot open the pack") +
           "; it is an entry of " + Arguments().pack + ": " + command);
  return true;
}

// Says on standard error what a reader loses of the pack: its cut end, the
// entries outside it, the bytes that no entry describes. kExitProblems
// when one of the |chosen| entries is lost.
int sayWhatIsLost(const Arguments& arguments, const PackReader& pack,
                  const std::vector<const PackItem*>& chosen) {
  // Each description is empty when there is nothing to say, so only the parts actually lost are
  // reported.
  const PackShape shape = judgeShape(pack);
  for (const std::string& said : {describeCut(shape), describeOutside(shape),
                                  describeUndescribed(shape)}) {
    if (!said.empty()) complain(shownPackName(arguments.pack) + ": " + said);
  }
  // Losses elsewhere are only reported. The status worsens only when a chosen entry lies outside
  // the pack's length.
  for (const PackItem* item : chosen) {
    if (!pack.inRange(*item)) return kExitProblems;
  }
  return kExitFine;
}

// The message for an entry that cannot be read from the pack.
std::string notExtracted(const PackReader& pack, const PackItem& item) {
  return "slot " + std::to_string(item.slot) + " " + shownName(item.name) +
         ": not extracted: " + whyOutside(item, pack.length());
}

// The selected items; says which patterns select none.
std::vector<const PackItem*> selectOrComplain(const Arguments& arguments,
                                              const PackReader& pack,
                                              bool* allFound) {
  // Patterns that match nothing are each reported, and the selection still holds what the other
  // patterns matched.
  std::vector<std::string> unmatched;
  std::vector<const PackItem*> selected =
      selectItems(pack.items(), arguments.names, &unmatched);
  for (const std::string& pattern : unmatched) {
    complain(shownName(pattern) + ": no such entry in " +
             shownPackName(arguments.pack));
  }
  *allFound = unmatched.empty();
  return selected;
}

// Keeps the findings about the |chosen| entries and those about the pack as
// a whole.
void keepChosen(const std::vector<const PackItem*>& chosen,
                std::vector<Finding>* findings) {
  // Slot 0 stands for the pack as a whole, so its findings always survive the filter.
  std::set<int> slots = {0};
  for (const PackItem* item : chosen) slots.insert(item->slot);
  // Erase-remove keeps the remaining findings in their original order.
  findings->erase(std::remove_if(findings->begin(), findings->end(),
                                 [&slots](const Finding& f) {
                                   return slots.count(f.slot) == 0;
                                 }),
                  findings->end());
}

// extract -O: the items' bytes one after the other on standard output.
int writeToStandardOutput(const Arguments& arguments, PackReader& pack,
                          const std::vector<const PackItem*>& selected,
                          int status) {
  setStandardOutputBinary();
  // One 64 KiB buffer serves every item, so memory stays fixed however large an entry is.
  std::vector<unsigned char> buffer(64 * 1024);
  for (const PackItem* item : selected) {
    // An entry outside the pack is skipped with a complaint, and the others are still written one
    // after the other.
    if (!pack.inRange(*item)) {
      complain(notExtracted(pack, *item));
      status = kExitProblems;
      continue;
    }
    // Reads in pieces of at most the buffer size. For example, a 150000-byte entry takes 65536,
    // 65536 and then 18928 bytes.
    for (int64_t start = 0; start < item->size;) {
      const size_t count = static_cast<size_t>(
          std::min<int64_t>(item->size - start, buffer.size()));
      if (pack.read(*item, start, buffer.data(), count) != PackError::kNone) {
        complain(shownPackName(arguments.pack) + ": read failed");
        // A failed read or write ends the whole run, since bytes already sent to standard output
        // cannot be taken back.
        return kExitUnusable;
      }
      if (std::fwrite(buffer.data(), 1, count, stdout) != count) {
        complain("cannot write the output");
        return kExitUnusable;
      }
      start += static_cast<int64_t>(count);
    }
    // Names go where the bytes do not, as with tar.
    if (arguments.verbosity == Verbosity::kVerbose) {
      std::fprintf(stderr, "%s\n", shownName(item->name).c_str());
    }
  }
  return status;
}

// The picture's header, from the entry's first bytes where they hold it:
// status kSound when it was read.
PictureResult entryHeader(PackReader& pack, const PackItem& item) {
  // The header is looked for in at most the first 256 KiB, so listing pixel sizes does not read
  // large entries whole.
  constexpr int32_t kHeaderPart = 256 * 1024;
  std::vector<unsigned char> bytes;
  // An entry outside the pack gets kEmpty, which list shows as unknown pixels.
  if (!pack.inRange(item)) return PictureResult{PictureStatus::kEmpty, {}, {}};
  // A 100-byte entry reads all 100 bytes, while a 1 MiB entry reads 262144 at first.
  bytes.resize(static_cast<size_t>(std::min(item.size, kHeaderPart)));
  if (pack.read(item, 0, bytes.data(), bytes.size()) != PackError::kNone) {
    return PictureResult{PictureStatus::kEmpty, {}, {}};
  }
  PictureResult header = readPictureHeader(bytes.data(), bytes.size());
  // A first part cut inside the header, or too short for the pixels it
  // claims: the whole entry decides.
  if (header.status == PictureStatus::kDamaged && item.size > kHeaderPart &&
      pack.read(item, &bytes) == PackError::kNone) {
    header = readPictureHeader(bytes.data(), bytes.size());
  }
  return header;
}

// Says each entry of the sheet that is no sound picture, as check does;
// kExitProblems when there is one.
int sayUnsoundPictures(const PackReader& pack,
                       const std::vector<SheetEntry>& entries) {
  int status = kExitFine;
  // Index i of |entries| is taken to match index i of pack.items(), so both must be in the same
  // order.
  for (size_t i = 0; i < entries.size(); ++i) {
    const SheetEntry& entry = entries[i];
    if (entry.problem.empty()) continue;
    const PackItem& item = pack.items()[i];
    complain(
        "slot " + std::to_string(entry.slot) + " " + shownName(entry.name) +
        ": " +
        (pack.inRange(item) ? entry.problem : whyOutside(item, pack.length())));
    status = kExitProblems;
  }
  return status;
}

}  // namespace

// Callers fall back to the write result's own detail when this returns null.
const char* writeFailure(WriteStatus status, const char* ours) {
  switch (status) {
    case WriteStatus::kExists:
      return "the file exists; --force replaces it";
    case WriteStatus::kSymlink:
      return "a symlink is on the way; it is not followed";
    case WriteStatus::kBlocked:
      return "a file or directory of that name is in the way";
    case WriteStatus::kOurs:
      return ours;
    default:
      return nullptr;
  }
}

bool openPack(const Arguments& arguments, PackReader* pack) {
  std::string detail;
  const PackError error = openPackSource(arguments.pack, pack, &detail);
  // The hint comes first, so a forgotten pack is told as such rather than as an open failure or a
  // "not a pack" message.
  if (hintAtForgottenPack(arguments,
                          error == PackError::kNone ? pack : nullptr)) {
    return false;
  }
  if (error != PackError::kNone) {
    complain(shownPackName(arguments.pack) + ": " + openFailure(error, detail));
    return false;
  }
  // A file that opens can still be no pack: its shape decides.
  const std::string notAPack = judgeShape(*pack).notAPack;
  if (!notAPack.empty()) {
    complain(shownPackName(arguments.pack) + ": " + notAPack);
    return false;
  }
  return true;
}

int runList(const Arguments& arguments) {
  PackReader pack;
  if (!openPack(arguments, &pack)) return kExitUnusable;
  bool allFound = true;
  const std::vector<const PackItem*> chosen =
      selectOrComplain(arguments, pack, &allFound);
  // Pixel sizes are read only for JSON and the long list, since each one costs an entryHeader
  // read.
  const bool sizes = arguments.json || arguments.longList;
  if (arguments.json) std::printf("[");
  if (!arguments.json) {
    std::printf(sizes ? "slot     offset       size       pixels  name\n"
                      : "slot     offset       size  name\n");
  }
  const char* separator = "";
  int64_t bytes = 0;  // only what the pack holds
  for (const PackItem* chosenItem : chosen) {
    const PackItem& item = *chosenItem;
    PictureResult header;
    if (sizes) header = entryHeader(pack, item);
    const bool known = header.status == PictureStatus::kSound;
    const std::string width =
        known ? std::to_string(header.header.width) : "null";
    const std::string height =
        known ? std::to_string(header.header.height) : "null";
    bytes += pack.inRange(item) ? item.size : 0;
    if (arguments.json) {
      // name_hex gives the name's bytes in hex beside its JSON text.
      std::printf(
          "%s\n  {\"slot\": %d, \"name\": %s, \"name_hex\": \"%s\", "
          "\"offset\": %" PRId32 ", \"size\": %" PRId32
          ", \"width\": %s, \"height\": %s}",
          separator, item.slot, jsonText(item.name).c_str(),
          hexBytes(item.name).c_str(), item.offset, item.size, width.c_str(),
          height.c_str());
      separator = ",";
    } else if (sizes) {
      const std::string pixels = known ? width + " x " + height : "-";
      std::printf("%4d %10" PRId32 " %10" PRId32 " %12s  %s\n", item.slot,
                  item.offset, item.size, pixels.c_str(),
                  shownName(item.name).c_str());
    } else {
      std::printf("%4d %10" PRId32 " %10" PRId32 "  %s\n", item.slot,
                  item.offset, item.size, shownName(item.name).c_str());
    }
  }
  if (arguments.json) {
    // An empty selection prints "[]". Otherwise the closing bracket goes on its own line.
    std::printf("%s]\n", *separator ? "\n" : "");
  } else {
    std::printf("total %20" PRId64 "  %zu %s\n", bytes, chosen.size(),
                chosen.size() == 1 ? "entry" : "entries");
  }
  // Losses are told on standard error after the listing, and a pattern that matched nothing
  // overrides the status with kExitProblems.
  const int status = sayWhatIsLost(arguments, pack, chosen);
  return allFound ? status : kExitProblems;
}

int runCheck(const Arguments& arguments) {
  PackReader pack;
  std::string detail;
  // Opening here rather than through openPack lets a short file or one that is no pack be reported
  // as a finding, in JSON when asked, with kExitProblems instead of kExitUnusable.
  const PackError error = openPackSource(arguments.pack, &pack, &detail);
  if (hintAtForgottenPack(arguments,
                          error == PackError::kNone ? &pack : nullptr)) {
    return kExitUnusable;
  }
  if (error == PackError::kTooShort) {
    return reportFindings(
        arguments, 0,
        {{Severity::kProblem, 0,
          "the pack is truncated: shorter than its " +
              std::to_string(kDirectoryLength) + "-byte directory"}});
  }
  if (error != PackError::kNone) {
    complain(shownPackName(arguments.pack) + ": " + openFailure(error, detail));
    return kExitUnusable;
  }
  const std::string notAPack = judgeShape(pack).notAPack;
  if (!notAPack.empty()) {
    // What a file that is no pack holds as entries means nothing.
    return reportFindings(arguments, 0, {{Severity::kProblem, 0, notAPack}});
  }
  bool allFound = true;
  const std::vector<const PackItem*> chosen =
      selectOrComplain(arguments, pack, &allFound);
  std::vector<Finding> findings = checkPack(pack);
  // The pictures' problems join the pack's, in slot order.
  const std::vector<Finding> pictures = checkPictures(pack);
  // The picture findings go in at the first warning, and only the problems, theirs included, are
  // stably sorted by slot. For example, problems at slots 0 and 3, a warning at slot 1 and a
  // picture problem at slot 2 become 0, 2, 3, then the warning.
  const auto firstWarning = std::find_if(
      findings.begin(), findings.end(),
      [](const Finding& f) { return f.severity != Severity::kProblem; });
  const auto end =
      findings.insert(firstWarning, pictures.begin(), pictures.end()) +
      static_cast<std::ptrdiff_t>(pictures.size());
  std::stable_sort(
      findings.begin(), end,
      [](const Finding& a, const Finding& b) { return a.slot < b.slot; });
  if (arguments.hasListDir) {
    std::vector<PlannedEntry> plan;
    std::string reason;
    // A list file that cannot be read makes the check unusable rather than a finding.
    if (!planFromList(arguments.listDir, &plan, &reason)) {
      complain(shownName(shownListPath(arguments.listDir)) +
               ": cannot open the list file" +
               (reason.empty() ? "" : " (" + reason + ")"));
      return kExitUnusable;
    }
    const std::string& dir = arguments.listDir;
    // compareWithPlan reads each planned file through the callback, which resolves it under the
    // list's directory.
    const std::vector<Finding> differences = compareWithPlan(
        pack, plan,
        [&dir](const PlannedEntry& entry, std::vector<unsigned char>* bytes) {
          return readPlannedFile(dir, entry, bytes);
        });
    // Differences are problems: they go before the warnings.
    size_t problems = 0;
    // Counts the leading problems, so the differences go after them and before the first warning
    // without being sorted by slot.
    while (problems < findings.size() &&
           findings[problems].severity == Severity::kProblem) {
      ++problems;
    }
    findings.insert(findings.begin() + static_cast<std::ptrdiff_t>(problems),
                    differences.begin(), differences.end());
  }
  // Names narrow the findings only after every check has run over the whole pack. With no names,
  // everything is kept.
  if (!arguments.names.empty()) keepChosen(chosen, &findings);
  const int status = reportFindings(arguments, chosen.size(), findings);
  return allFound ? status : kExitProblems;
}

int runExtract(const Arguments& arguments) {
  // Refused before the pack is opened, so nothing is read when -O would write raw bytes to a
  // terminal.
  if (arguments.toStandardOutput && standardOutputIsTerminal()) {
    complain(
        "standard output is a terminal: -O writes the bytes of "
        "pictures; pipe them into a program or redirect them to a file");
    return kExitUnusable;
  }
  PackReader pack;
  if (!openPack(arguments, &pack)) return kExitUnusable;
  bool allFound = true;
  const std::vector<const PackItem*> selected =
      selectOrComplain(arguments, pack, &allFound);
  // A pattern that matched nothing sets kExitProblems from the start, yet the entries that were
  // found are still extracted.
  int status = allFound ? kExitFine : kExitProblems;
  if (arguments.toStandardOutput) {
    return writeToStandardOutput(arguments, pack, selected, status);
  }
  std::string treeError;
  const std::unique_ptr<OutputTree> tree =
      OutputTree::open(arguments.outputDir, &treeError);
  if (!tree) {
    complain(shownName(arguments.outputDir) + ": " + treeError);
    return kExitUnusable;
  }
  std::map<std::string, int> written;  // path -> the slot that has it
  // An interrupt removes the file being written, and ends the run.
  const platform::InterruptPolicy interrupts;
  for (const PackItem* item : selected) {
    const std::string what = "slot " + std::to_string(item->slot) + " " +
                             shownName(item->name) + ": not extracted: ";
    // The name is split and checked under the output tree's rules, and a refused name is skipped
    // with its reason.
    const EntryPath path = entryPath(item->name, OutputTree::rules());
    if (!path.refusal.empty()) {
      complain(what + "the name " + path.refusal);
      status = kExitProblems;
      continue;
    }
    // Different names can join to one path: "a/./b" and "a//b" both give "a/b". The first slot
    // claims it, and later ones are refused. The claim is made before the range check, so an entry
    // then skipped as outside the pack still blocks later ones with that path.
    const auto first = written.emplace(joinedPath(path), item->slot);
    if (!first.second) {
      complain(what + "same path as slot " +
               std::to_string(first.first->second) + ", which wins");
      status = kExitProblems;
      continue;
    }
    if (!pack.inRange(*item)) {
      complain(notExtracted(pack, *item));
      status = kExitProblems;
      continue;
    }
    // The tree pulls the entry's bytes through the callback in pieces, and a failed read makes the
    // callback return false.
    const WriteResult result = tree->write(
        path, arguments.force, item->size,
        [&pack, item](int64_t start, unsigned char* buffer, size_t count) {
          return pack.read(*item, start, buffer, count) == PackError::kNone;
        });
    if (result.status != WriteStatus::kWritten) {
      // For kOurs, the earlier entry of this run wins. Statuses with no wording of their own use
      // the write result's detail.
      const char* why =
          writeFailure(result.status,
                       "an earlier entry was written to that file, which wins");
      complain(what + (why ? why : result.detail));
      status = kExitProblems;
    } else if (arguments.verbosity == Verbosity::kVerbose) {
      // Verbose extract prints paths on standard output, while -O names entries on standard error.
      std::printf("%s\n", shownName(joinedPath(path)).c_str());
    }
  }
  return status;
}

// Why the sheet may not be written to |arguments.sheetFile|; empty when
// it may.
std::string sheetRefusal(const Arguments& arguments) {
  // The platform's refusal to replace the file comes first. A pack read from standard input cannot
  // be the sheet file, so no comparison is made then.
  const std::string refusal = platform::replaceRefusal(arguments.sheetFile);
  if (!refusal.empty()) return refusal;
  if (arguments.pack == kStandardInputPack) return std::string();
  // Writing the sheet over the pack would overwrite the input while it is being read.
  if (platform::isSameFile(arguments.pack, arguments.sheetFile)) {
    return "it is the pack being read";
  }
  return std::string();
}

int runSheet(const Arguments& arguments) {
  PackReader pack;
  if (!openPack(arguments, &pack)) return kExitUnusable;
  const std::string shownSheet = shownName(arguments.sheetFile);
  // |error| is reused for every later message of this command.
  std::string error = sheetRefusal(arguments);
  if (!error.empty()) {
    complain(shownSheet + ": cannot be written: " + error);
    return kExitUnusable;
  }
  // The sheet is compressed band by band as its rows of cells are drawn.
  const SheetLayout layout(pack.items().size());
  PngWriter png;
  bool encoded = png.open(layout.width(), layout.height(), &error);
  std::vector<SheetEntry> entries;
  if (encoded) {
    entries = drawSheetInBands(pack, [&](const Pixels& sheet, int rows) {
      // After a failed band, |encoded| stays false and later bands are not passed on, though
      // drawing goes on to the end.
      encoded = encoded && png.write(sheet, rows, &error);
    });
  }
  // finish runs only when every band was encoded.
  if (!encoded || !png.finish(&error)) {
    complain(shownSheet + ": " + error);
    return kExitUnusable;
  }
  // An interrupt removes the new file and keeps the old one.
  const platform::InterruptPolicy interrupts;
  // The whole PNG is built in memory before the sheet file is written.
  if (!platform::writeReplacing(arguments.sheetFile, png.bytes(), &error)) {
    complain(shownSheet + ": cannot be written: " + error);
    return kExitUnusable;
  }
  // Unsound pictures are told after the sheet is written, so the sheet exists even when the status
  // is kExitProblems.
  return sayUnsoundPictures(pack, entries);
}

}  // namespace unpack
}  // namespace scrpack
