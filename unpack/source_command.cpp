// scrunpack source: the folder that scrpack makes the pack from, written
// through the output tree, the list last.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "reader/pack_reader.h"
#include "unpack/commands.h"
#include "unpack/name_text.h"
#include "unpack/output_tree.h"
#include "unpack/pack_input.h"
#include "unpack/source_plan.h"
#include "unpack/source_probe.h"

namespace scrpack {
namespace unpack {
namespace {

// The entries' files and the list all go below this folder of the output directory, and scrpack is
// run in that directory.
constexpr char kDataFolder[] = "data";
constexpr char kListFile[] = "flist";

void complain(const std::string& message) {
  std::fprintf(stderr, "scrunpack: %s\n", message.c_str());
}

// Whether the bytes of two entries of |pack| are equal.
bool sameBytes(const PackReader& pack, const PackItem& a, const PackItem& b) {
  // Different sizes end the check early; otherwise both entries are read in 64 KiB chunks at the
  // same offsets, so memory stays fixed for any size. A 150 KiB entry takes chunks of 64, 64 and
  // 22 KiB. A failed read counts as different bytes.
  if (a.size != b.size) return false;
  constexpr size_t kChunk = 64 * 1024;
  std::vector<unsigned char> left(kChunk);
  std::vector<unsigned char> right(kChunk);
  for (int64_t start = 0; start < a.size;) {
    const size_t count =
        static_cast<size_t>(std::min<int64_t>(a.size - start, kChunk));
    if (pack.read(a, start, left.data(), count) != PackError::kNone ||
        pack.read(b, start, right.data(), count) != PackError::kNone ||
        std::memcmp(left.data(), right.data(), count) != 0) {
      return false;
    }
    start += static_cast<int64_t>(count);
  }
  return true;
}

// |path| below data/.
EntryPath inData(const EntryPath& path) {
  // Puts "data" as the first component, so a/b.jpg becomes data/a/b.jpg.
  EntryPath full;
  full.components.push_back(kDataFolder);
  full.components.insert(full.components.end(), path.components.begin(),
                         path.components.end());
  return full;
}

// Writes one file of the source; false, having said why, when it failed.
bool writeFile(OutputTree& tree, const EntryPath& path, bool replace,
               int64_t size, const ContentsReader& contents) {
  const WriteResult result = tree.write(path, replace, size, contents);
  if (result.status == WriteStatus::kWritten) return true;
  // The given text is used when another file of the source has that name; where writeFailure gives
  // no text, the tree's own detail is shown instead.
  const char* why = writeFailure(
      result.status, "another file of the source has that name here");
  complain(shownName(joinedPath(path)) + ": " + (why ? why : result.detail) +
           "; no list written");
  return false;
}

std::string refusalText(const SourcePlan& plan) {
  std::string text;
  // The rest slot names the trailing bytes, and a real slot shows its number and name. Slot 0 with
  // no name stands for slot 0 or the whole pack and gets no prefix.
  if (plan.refusedSlot == kRestSlot) {
    text = "the bytes after the last entry: ";
  } else if (plan.refusedSlot > 0 || !plan.refusedName.empty()) {
    text = "slot " + std::to_string(plan.refusedSlot) + " " +
           shownName(plan.refusedName) + ": ";
  }
  return text + plan.refusal;
}

}  // namespace

int runSource(const Arguments& arguments) {
  PackReader pack;
  std::string detail;
  const PackError error = openPackSource(arguments.pack, &pack, &detail);
  const std::string packName = shownPackName(arguments.pack);
  if (error != PackError::kNone) {
    complain(packName + ": " + openFailure(error, detail));
    return kExitUnusable;
  }
  const std::string& dir = arguments.outputDir;
  std::string treeError;
  const std::unique_ptr<OutputTree> tree = OutputTree::open(dir, &treeError);
  if (!tree) {
    complain(shownName(dir) + ": cannot open the directory: " + treeError);
    return kExitUnusable;
  }
  const std::filesystem::path data = std::filesystem::path(dir) / kDataFolder;
  std::error_code looked;
  // symlink_status does not follow a link, so a symlink named data counts as existing. Any failure
  // other than not found gives a type other than not_found, which also counts as existing.
  const std::filesystem::file_type dataType =
      std::filesystem::symlink_status(data, looked).type();
  const bool dataExists = dataType != std::filesystem::file_type::not_found;
  // Without --force this stops before anything is planned or written.
  if (dataExists && !arguments.force) {
    complain(shownName(dir + "/" + kDataFolder) +
             ": exists; --force writes the source into it");
    return kExitProblems;
  }
  SourceRules rules;
  rules.paths = OutputTree::rules();
  // Where data/ is, unless it is a symlink, which is not followed.
  rules.ignoresCase = namesIgnoreCase(
      dataType == std::filesystem::file_type::directory ? data.string() : dir);
  // Planning works from the directory and length alone; the comparer lets entries with equal bytes
  // share one file.
  const SourcePlan plan =
      planSource(pack.items(), pack.length(), pack.slotZeroUsed(), rules,
                 [&pack](const PackItem& a, const PackItem& b) {
                   return sameBytes(pack, a, b);
                 });
  if (!plan.refusal.empty()) {
    complain(packName + ": " + refusalText(plan) +
             "; no folder makes this pack, nothing written");
    return kExitProblems;
  }
  const bool verbose = arguments.verbosity == Verbosity::kVerbose;
  for (const SourceFile& file : plan.files) {
    // The file's range is rebuilt as a PackItem so each read covers only that file's bytes of the
    // pack.
    PackItem bytes;
    bytes.slot = file.slot;
    bytes.offset = static_cast<int32_t>(file.offset);
    bytes.size = static_cast<int32_t>(file.size);
    const EntryPath path = inData(file.path);
    // An existing file is replaced only under --force. The first failure stops the run, leaving
    // the files written so far but no list.
    if (!writeFile(*tree, path, arguments.force, file.size,
                   [&pack, &bytes](int64_t start, unsigned char* buffer,
                                   size_t count) {
                     return pack.read(bytes, start, buffer, count) ==
                            PackError::kNone;
                   })) {
      return kExitProblems;
    }
    if (verbose) std::printf("%s\n", shownName(joinedPath(path)).c_str());
  }
  // The list last, and whole or not at all: an interrupted run leaves no
  // list that names files not yet written.
  EntryPath listPath;
  listPath.components = {kDataFolder, kListFile};
  const std::string& list = plan.list;
  // The list is always replaced, and its bytes are copied from the planned text at each requested
  // start.
  if (!writeFile(*tree, listPath, true, static_cast<int64_t>(list.size()),
                 [&list](int64_t start, unsigned char* buffer, size_t count) {
                   std::memcpy(buffer, list.data() + start, count);
                   return true;
                 })) {
    return kExitProblems;
  }
  if (verbose) std::printf("%s\n", joinedPath(listPath).c_str());
  // Names can outnumber files: equal entries share one file, and a blank line needs none. Two
  // equal entries plus a blank line give 1 file and 3 names.
  const size_t files = plan.files.size();
  const size_t names = plan.names.size();
  std::printf(
      "%s: source in %s (%zu %s, data/flist of %zu %s); run scrpack "
      "in %s to pack it again\n",
      packName.c_str(), shownName(dir + "/" + kDataFolder).c_str(), files,
      files == 1 ? "file" : "files", names, names == 1 ? "name" : "names",
      shownName(dir).c_str());
  return kExitFine;
}

}  // namespace unpack
}  // namespace scrpack
