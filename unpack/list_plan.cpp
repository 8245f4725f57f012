/*
 * Works out what the packer would write for a working directory. planFromList reads the list file
 * name by name. For each it derives the stored name, opens the data file when the packer would,
 * and lets a DataLayout place the file's length, so offsets follow one another. readPlannedFile
 * later rereads one entry's file for comparison. Paths are built with backslashes by below(); only
 * shownListPath uses the system's separator, for messages.
 */
#include "unpack/list_plan.h"

#include "format/data_layout.h"
#include "format/pack_format.h"
#include "list/list_reader.h"
#include "platform/file.h"

namespace scrpack {
namespace unpack {
namespace {

// Paths below |dir| in the packer's form, with backslashes that the file
// layer maps to the system's separator.
std::string below(const std::string& dir, const std::string& relative) {
  // An empty dir leaves the relative path as it is, with no leading backslash.
  return dir.empty() ? relative : dir + "\\" + relative;
}

}  // namespace

std::string listPathIn(const std::string& dir) { return below(dir, kListPath); }

std::string shownListPath(const std::string& dir) {
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  std::string path = std::string("data") + separator + "flist";
  if (dir.empty()) return path;
  const char last = dir.back();
  // No separator is added when dir already ends in '/' or the system separator. For example,
  // "out/" gives "out/data/flist".
  return dir +
         (last == '/' || last == separator ? "" : std::string(1, separator)) +
         path;
}

bool planFromList(const std::string& dir, std::vector<PlannedEntry>* plan,
                  std::string* reason) {
  // Cleared first, so a list that cannot be opened leaves the plan empty.
  plan->clear();
  const std::string listPath = listPathIn(dir);
  ListReader list;
  if (!list.open(listPath)) {
    *reason = list.openReason();
    return false;
  }
  DataLayout layout;
  for (int line = 1; !list.atEnd(); ++line) {
    PlannedEntry entry;
    // Slots count the list's lines from 1.
    entry.slot = line;
    entry.listedName = list.readName();
    entry.storedName = storedName(lowerName(entry.listedName));
    // A name the packer would not open gets an empty OpenResult, with no file, so its planned size
    // is 0.
    const platform::OpenResult input =
        opensInput(entry.listedName, list.nameCut(), list.nameMisread())
            ? platform::openFile(below(dir, inputPath(entry.listedName)),
                                 platform::OpenMode::kRead)
            : platform::OpenResult();
    // The offset is taken before place() advances the layout, so each entry starts where the
    // previous one ended.
    entry.offset = static_cast<int32_t>(layout.offset());
    entry.size = layout.place(input.file ? input.file->length() : 0);
    plan->push_back(entry);
  }
  return true;
}

bool readPlannedFile(const std::string& dir, const PlannedEntry& entry,
                     std::vector<unsigned char>* bytes) {
  const std::unique_ptr<platform::FileHandle> file =
      platform::openFile(below(dir, inputPath(entry.listedName)),
                         platform::OpenMode::kRead)
          .file;
  if (!file) return false;
  // Asking for one byte more than planned shows a file that has grown since the plan as longer
  // than its entry.
  const size_t limit = static_cast<size_t>(entry.size) + 1;
  bytes->resize(limit);
  size_t done = 0;
  while (done < limit) {
    const size_t n = file->readAt(static_cast<int64_t>(done),
                                  bytes->data() + done, limit - done);
    // A read of 0 bytes ends the loop, whether at the file's end or on failure; the buffer is then
    // cut to what was read.
    if (n == 0) break;
    done += n;
  }
  bytes->resize(done);
  return true;
}

}  // namespace unpack
}  // namespace scrpack
