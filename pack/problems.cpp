/*
 * Defines the phrase of every problem line and the Problems sink that all of the run's problems go
 * through. say() builds each line once, in a buffer kept between calls, through formatProblemLine.
 * It then hands the line to the status output and, when standard error was chosen at construction,
 * adds it with its prefix and LF to a BatchedOutput made on first use. Last, it keeps the line for
 * the recap and counts it; the count alone decides exitStatus(). The destructor frees the
 * BatchedOutput, which writes the lines it still holds.
 */
#include "pack/problems.h"

#include "platform/system.h"
#include "status/batched_output.h"
#include "status/status_output.h"

namespace scrpack {
namespace {

// What goes before a problem line on standard error.
constexpr char kErrorPrefix[] = "scrpack: ";

}  // namespace

const char kNameTooLong[] = "name too long; packed with size 0";
const char kNotUtf16[] = "not UTF-16 in the list; packed with size 0";
const char kZeroByte[] =
    "zero byte in the name; the file is looked for up to it, never created";
const char kNotFound[] = "not found; packed with size 0";
const char kCannotBeRead[] = "cannot be read; packed with size 0";
const char kEmptyName[] = "packed with size 0";
const char kEmptyFile[] = "empty; packed with size 0";
const char kTooLarge[] = "too large; packed with size 0";
const char kNoSlotLeft[] = "no directory slot left; packed without an entry";
const char kNameCut[] =
    "cut to 39 bytes in its entry; a reader finds it only by those";
const char kSameEntryName[] = "same entry name as an earlier file";
const char kChangedWhilePacking[] =
    "changed while packing; packed as its entry says";
const char kReadFailed[] =
    "read failed; zero bytes packed in place of the unread ones";

const char kRunExhausted[] = "cannot be read; velkoscr left as it was";

const char kEmptyLineSubject[] = "(empty line)";
const char kCutMark[] = "...";

const char kPackCannotBeWritten[] = "cannot be written";
const char kPackIncomplete[] = "write failed; the pack is incomplete";
const char kPackWriteFailedLeft[] = "write failed; velkoscr left as it was";
const char kPackReplaced[] = "replaced during the run; nothing written to it";
const char kListCannotBeRead[] = "cannot be read; velkoscr left as it was";
const char kListReadFailed[] = "read failed; the list ends here";
const char kListChangedLeft[] =
    "changed during the run; velkoscr left as it was";
const char kListChangedInPlace[] =
    "changed during the run; the pack does not match it";
const char kInterruptedLeft[] = "interrupted; velkoscr left as it was";
const char kInterruptedComplete[] = "interrupted; the pack is complete";
const char kInterruptedIncomplete[] = "interrupted; the pack is incomplete";

void formatProblemLine(const std::string& subject, const char* phrase,
                       const std::string& reason, std::string* line) {
  line->assign(subject).append(": ").append(phrase);
  if (reason.empty()) return;
  // The search starts at the phrase, past "subject: ", so a ';' inside a file name is never taken
  // for the end of the first clause: "Cat.jpg: cannot be read" with reason "Permission denied"
  // becomes "Cat.jpg: cannot be read (Permission denied); packed with size 0". A phrase without
  // ';', such as kEmptyName, gets the reason at its end.
  const size_t clauseEnd = line->find(';', subject.size() + 2);
  line->insert(clauseEnd == std::string::npos ? line->size() : clauseEnd,
               " (" + reason + ")");
}

std::string problemLine(const std::string& subject, const char* phrase,
                        const std::string& reason) {
  std::string line;
  formatProblemLine(subject, phrase, reason, &line);
  return line;
}

std::string standardErrorLine(const std::string& line) {
  return kErrorPrefix + line + "\n";
}

Problems::Problems(StatusOutput& status)
    : status_(status),
      toStandardError_(status.windowOpen() ||
                       !platform::standardErrorIsOutputTerminal()) {}

Problems::~Problems() {
  // Writes what is held.
  errors_.reset();
}

void Problems::say(const std::string& subject, const char* phrase,
                   const std::string& reason) {
  formatProblemLine(subject, phrase, reason, &line_);
  status_.printProblemLine(line_);
  if (toStandardError_) {
    // Made only with the first line, so a run without problems never makes one; its batch size is
    // the status output's, so these writes are gathered as the redirected status lines are.
    if (!errors_) {
      errors_ = std::make_unique<BatchedOutput>(
          [](const unsigned char* text, size_t length) {
            platform::writeStandardError(
                std::string(reinterpret_cast<const char*>(text), length));
          },
          status_.batchBytes());
    }
    // Reused like line_, so that a line per name costs no new allocation once the buffer has
    // grown.
    errorLine_.assign(kErrorPrefix).append(line_).push_back('\n');
    errors_->append(reinterpret_cast<const unsigned char*>(errorLine_.data()),
                    errorLine_.size());
  }
  recap_.add(line_);
  ++count_;
}

}  // namespace scrpack
