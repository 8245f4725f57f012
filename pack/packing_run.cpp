#include "pack/packing_run.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "format/data_layout.h"
#include "format/pack_format.h"
#include "list/list_reader.h"
#include "pack/file_stream.h"
#include "pack/pack_file.h"
#include "pack/problems.h"
#include "platform/signals.h"
#include "platform/system.h"
#include "status/status_output.h"

namespace scrpack {

const char kFinalLine[] = "Jpeg files are packed to velkoscr";
const char kHoldLine[] = "Press a key or close this window to end";

namespace {

// Input files are only read; a missing one is created empty, but only
// inside data/.
constexpr unsigned kInputFlags = platform::kCreateBeneath;

// A name with a zero byte names the file of the bytes before it, but no
// file is made for it: such names come from lists that are no text (UTF-16
// without a byte order mark gives one per line).
bool holdsZeroByte(const std::string& name) {
  return name.find('\0') != std::string::npos;
}

platform::OpenMode inputMode(const std::string& name) {
  return holdsZeroByte(name) ? platform::OpenMode::kRead
                             : platform::OpenMode::kReadOrCreate;
}

// What the directory pass leaves for the copy pass besides the pack: the
// size of every entry, a fixed 31 of them whatever the list holds.
struct Directory {
  int32_t sizes[kSlotCount] = {};
  unsigned char names[kSlotCount][kEntryNameSize] = {};
  int32_t used = 1;  // slot 0 is never used
};

// One name of the list as both passes show it.
struct ListedName {
  std::string name;      // the kept bytes
  bool cut = false;      // longer than a name keeps: never opened
  bool misread = false;  // not what the list says: never opened
  std::string shown;     // its status line: the kept bytes, "..." when cut

  static ListedName read(ListReader& list) {
    ListedName listed;
    listed.name = list.readName();
    listed.cut = list.nameCut();
    listed.misread = list.nameMisread();
    listed.shown = listed.cut ? listed.name + kCutMark : listed.name;
    return listed;
  }
};

class Run {
 public:
  explicit Run(StatusOutput& status)
      : status_(status), problems_(status), pack_(problems_) {}

  int run();
  // Whether a new pack took the place of "velkoscr".
  bool packed() const { return pack_.placed(); }
  const ProblemRecap& recap() const { return problems_.recap(); }
  const char* interruptedPhrase() const { return pack_.interruptedPhrase(); }

 private:
  bool readList(ListReader& list, ListedName* listed);
  void directoryPass(ListReader& list);
  int64_t copyPass(ListReader& list);
  int64_t inputLength(const ListedName& listed);
  void writeEntry(const ListedName& listed, int32_t size, int64_t dataOffset);
  int32_t copyName(const ListedName& listed, int32_t index, int64_t dataOffset);
  void sayList(const char* phrase, const std::string& reason) {
    problems_.say(platform::shownPath(kListPath), phrase, reason);
  }
  bool abandoned(const ListedName& listed, const FileStream& input);

  StatusOutput& status_;
  Problems problems_;
  PackFile pack_;
  Directory directory_;
  bool listFailureSaid_ = false;
  bool abandoned_ = false;   // the new pack was dropped: the run ends
  uint64_t listDigest_ = 0;  // of the bytes that the directory pass read
};

void writeEmptyDirectory(FileStream& pack) {
  const PackEntry empty;
  unsigned char slot[kSlotSize];
  encodePackEntry(empty, slot);
  for (int32_t i = 0; i < kSlotCount; ++i) pack.write(slot, sizeof slot);
}

// Reads the next name, if there is one, and shows it.
bool Run::readList(ListReader& list, ListedName* listed) {
  const bool more = !list.atEnd();
  if (more) {
    *listed = ListedName::read(list);
    status_.printLine(listed->shown);
  }
  if (list.readFailed() && !listFailureSaid_) {
    listFailureSaid_ = true;
    sayList(kListReadFailed, list.readFailure());
  }
  return more;
}

// Whether |input|, which failed to open, ended the run: no descriptor or
// memory was left, which says nothing about the file and would pack it
// empty; the old pack is kept. Where the old pack is the one being
// written, the run goes on as for any unreadable file.
bool Run::abandoned(const ListedName& listed, const FileStream& input) {
  if (!input.openExhausted() || !pack_.abandon()) return false;
  problems_.say(listed.shown, kRunExhausted, input.openReason());
  abandoned_ = true;
  return true;
}

// The input's length, 0 for one not opened, with the problems that the
// directory pass finds in opening it.
int64_t Run::inputLength(const ListedName& listed) {
  if (!opensInput(listed.name, listed.cut, listed.misread)) {
    if (listed.cut) {
      problems_.say(listed.shown, kNameTooLong);
    } else if (listed.misread) {
      // Its bytes name no file the list meant: none may be made of them.
      problems_.say(listed.shown, kNotUtf16);
    } else {
      problems_.say(kEmptyLineSubject, kEmptyName);
    }
    return 0;
  }
  if (holdsZeroByte(listed.name)) problems_.say(listed.shown, kZeroByte);
  FileStream input;
  switch (
      input.open(inputPath(listed.name), inputMode(listed.name), kInputFlags)) {
    case platform::OpenOutcome::kCreated:
    case platform::OpenOutcome::kMissing:
      problems_.say(listed.shown, kNotFound);
      return 0;
    case platform::OpenOutcome::kRefused:
      if (abandoned(listed, input)) return 0;
      problems_.say(listed.shown, kCannotBeRead, input.openReason());
      return 0;
    default:
      break;
  }
  const int64_t length = input.length();
  // An empty file is never a picture: most likely one that an earlier run
  // made for a name that was not found.
  if (length == 0) problems_.say(listed.shown, kEmptyFile);
  return length;
}

void Run::writeEntry(const ListedName& listed, int32_t size,
                     int64_t dataOffset) {
  const bool empty = listed.name.empty();
  if (directory_.used == kSlotCount) {
    // The directory is full after slot 31; later files are still copied
    // but no slot describes them.
    if (!empty) problems_.say(listed.shown, kNoSlotLeft);
    return;
  }
  const int32_t slot = directory_.used++;
  PackEntry entry;
  setEntryName(&entry, listed.name);
  entry.offset = static_cast<int32_t>(dataOffset);
  entry.size = size;
  unsigned char bytes[kSlotSize];
  encodePackEntry(entry, bytes);
  pack_.stream().write(bytes, sizeof bytes);
  directory_.sizes[slot] = size;
  std::memcpy(directory_.names[slot], entry.name, kEntryNameSize);
  if (empty) return;
  // A name cut for the list's own limit has said so already.
  if (!listed.cut && listed.name.size() > kStoredNameBytes) {
    problems_.say(listed.shown, kNameCut);
  }
  for (int32_t earlier = 1; earlier < slot; ++earlier) {
    if (std::memcmp(directory_.names[earlier], entry.name, kEntryNameSize) ==
        0) {
      problems_.say(listed.shown, kSameEntryName);
      return;
    }
  }
}

void Run::directoryPass(ListReader& list) {
  pack_.beginDirectoryPass();
  writeEmptyDirectory(pack_.stream());
  pack_.stream().seek(kFirstEntryOffset);
  DataLayout layout;
  ListedName listed;
  while (!abandoned_ && readList(list, &listed)) {
    const int64_t length = inputLength(listed);
    if (abandoned_) return;
    const int64_t dataOffset = layout.offset();
    const int32_t size = layout.place(length);
    if (length > 0 && size == 0) problems_.say(listed.shown, kTooLarge);
    writeEntry(listed, size, dataOffset);
    pack_.checkWrites();
  }
  pack_.endPass();
}

// Copies one input; gives how many bytes of the data area it took.
int32_t Run::copyName(const ListedName& listed, int32_t index,
                      int64_t dataOffset) {
  if (!opensInput(listed.name, listed.cut, listed.misread)) return 0;
  const bool described = index < kSlotCount;
  FileStream input;
  if (input.open(inputPath(listed.name), inputMode(listed.name), kInputFlags) ==
          platform::OpenOutcome::kRefused &&
      abandoned(listed, input)) {
    return 0;
  }
  const int64_t length = input.length();
  const int32_t fitted = fittedSize(dataOffset, length);
  // A file with an entry takes exactly the entry's size, cut or padded,
  // so every later entry's offset stays true.
  const int32_t size = described ? directory_.sizes[index] : fitted;
  if (fitted != size) problems_.say(listed.shown, kChangedWhilePacking);
  const int64_t copied = std::min<int64_t>(size, length);
  FileStream& pack = pack_.stream();
  if (input.copyTo(pack, copied) > 0) {
    problems_.say(listed.shown, kReadFailed, input.readFailure());
  }
  if (pack.isOpen()) pack.writeZeros(size - copied);
  return size;
}

int64_t Run::copyPass(ListReader& list) {
  pack_.beginCopyPass();
  pack_.stream().seek(kDirectoryLength);
  int64_t dataOffset = kDirectoryLength;
  int32_t index = 1;
  ListedName listed;
  while (!abandoned_ && readList(list, &listed)) {
    dataOffset += copyName(listed, index, dataOffset);
    if (index < kSlotCount) ++index;
    pack_.checkWrites();
  }
  return dataOffset;
}

int Run::run() {
  ListReader list;
  if (!list.open()) {
    // Nothing is deleted or written: an old pack stays as it was.
    sayList(kListCannotBeRead, list.openReason());
  } else {
    directoryPass(list);
    if (abandoned_) return kExitProblems;
    listDigest_ = list.digest();
    list.close();
    if (!list.open()) sayList(kListReadFailed, list.openReason());
    const int64_t end = copyPass(list);
    if (abandoned_) return kExitProblems;
    // Entries and contents agree only when both passes read one list; a
    // list saved in between would pack one list's names with another's
    // files.
    pack_.finish(end, list.digest() != listDigest_);
  }
  return problems_.exitStatus();
}

}  // namespace

int runPacking(StatusOutput& status) {
  // Until the pack is in place, an interrupt ends the run at once and takes
  // the new pack with it; a pack written in place is finished first; once
  // the pack is in place, the run ends with the status it has earned.
  // An interrupt that ends the run says what became of the pack.
  platform::InterruptPolicy interrupts;
  const std::string packShown = platform::shownPath(kPackPath);
  platform::setInterruptNotice(
      standardErrorLine(problemLine(packShown, kInterruptedLeft)));
  status.open();
  int exitStatus;
  bool packed;
  ProblemRecap recap;
  std::string interrupted;
  {
    Run run(status);
    exitStatus = run.run();
    packed = run.packed();
    recap = run.recap();
    interrupted = problemLine(packShown, run.interruptedPhrase());
  }
  platform::setInterruptNotice(standardErrorLine(interrupted));
  platform::setInterruptCourse(platform::InterruptCourse::kEarned, exitStatus);
  if (const int interruptStatus = platform::heldInterruptStatus()) {
    // Said here once, after all that the run printed; another interrupt
    // ends the run without a word more.
    platform::setInterruptNotice(std::string());
    status.flush();
    platform::writeStandardError(standardErrorLine(interrupted));
    if (status.windowOpen()) {
      status.printProblemLine(interrupted);
      status.pause(kFinalPauseMs);
    }
    status.close();
    return interruptStatus;
  }
  // Where no new pack took the old one's place, the problem lines that say
  // why end the run.
  if (packed) status.printLine(kFinalLine);
  if (exitStatus != kExitPacked && status.windowOpen()) {
    // A window that closes by itself would take the problems with it. A
    // key, or the close button, since the window opened still ends it.
    // Problem lines of a long run have scrolled away by now: the last
    // screen shows them again, above the hold line and the empty row that
    // its line end leaves.
    status.printRecap(recap, 2);
    status.printLine(kHoldLine);
    status.pause(kHoldPauseMs);
  } else {
    status.pause(kFinalPauseMs);
  }
  status.close();
  return exitStatus;
}

}  // namespace scrpack
