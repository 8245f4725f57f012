// Problem lines: what the run says, as one more status line, when the pack
// is not what the list names. A problem line is the name it concerns, or
// the file's shown path, then ": ", then one of the phrases below; the
// system's words for a failure may follow the phrase's first clause in
// parentheses:
//
//   Cat.jpg: cannot be read (Permission denied); packed with size 0
//
// Each phrase is stated here once, for the documentation to quote.
//
// Every problem line also goes to standard error, as "scrpack: " and the
// line and an LF, unless standard error is the very terminal that shows
// the status lines: a redirected run still shows its problems. They are
// gathered into larger writes as redirected status lines are: a run may
// say a line for each of many names.
#ifndef SCRPACK_PACK_PROBLEMS_H_
#define SCRPACK_PACK_PROBLEMS_H_

#include <memory>
#include <string>

#include "status/problem_recap.h"

namespace scrpack {

class BatchedOutput;
class StatusOutput;

// The exit statuses of a run.
constexpr int kExitPacked = 0;    // no problem line was shown
constexpr int kExitProblems = 1;  // at least one problem line was shown

// Listed names, in the order in which they are said for one name.
extern const char kNameTooLong[];    // "name too long; packed with size 0"
extern const char kNotUtf16[];       // "not UTF-16 in the list; packed ..."
extern const char kZeroByte[];       // "zero byte in the name; the file..."
extern const char kNotFound[];       // "not found; packed with size 0"
extern const char kCannotBeRead[];   // "cannot be read; packed with size 0"
extern const char kEmptyName[];      // "packed with size 0"
extern const char kEmptyFile[];      // "empty; packed with size 0"
extern const char kTooLarge[];       // "too large; packed with size 0"
extern const char kNoSlotLeft[];     // "no directory slot left; ..."
extern const char kNameCut[];        // "cut to 39 bytes in its entry; ..."
extern const char kSameEntryName[];  // "same entry name as an earlier file"
extern const char kChangedWhilePacking[];  // "changed while packing; ..."
extern const char kReadFailed[];           // "read failed; zero bytes ..."
// A listed name whose file the run could not open for want of descriptors
// or memory: a failure of the run, which then drops the new pack.
extern const char kRunExhausted[];  // "cannot be read; velkoscr left as..."

// The subject of kEmptyName, in place of the empty name.
extern const char kEmptyLineSubject[];  // "(empty line)"
// What follows the kept bytes of a cut name, in its status line too.
extern const char kCutMark[];  // "..."

// The pack and the list.
extern const char kPackCannotBeWritten[];  // "cannot be written"
extern const char kPackIncomplete[];  // "write failed; the pack is incomplete"
extern const char
    kPackWriteFailedLeft[];             // "write failed; velkoscr left as..."
extern const char kPackReplaced[];      // "replaced during the run; nothing..."
extern const char kListCannotBeRead[];  // "cannot be read; velkoscr left as..."
extern const char kListReadFailed[];    // "read failed; the list ends here"
extern const char kListChangedLeft[];   // "changed during the run; velkoscr..."
extern const char kListChangedInPlace[];  // "changed during the run; the..."
// What an interrupt that ends the run leaves of the pack.
extern const char kInterruptedLeft[];      // "interrupted; velkoscr left as..."
extern const char kInterruptedComplete[];  // "interrupted; the pack is..."
extern const char kInterruptedIncomplete[];  // "interrupted; the pack is in..."

// "SUBJECT: PHRASE", with " (REASON)" after the phrase's first clause when
// |reason| is not empty.
std::string problemLine(const std::string& subject, const char* phrase,
                        const std::string& reason = std::string());
// The same line, made in |line| in place of what it held.
void formatProblemLine(const std::string& subject, const char* phrase,
                       const std::string& reason, std::string* line);

// A problem line as standard error gets it: "scrpack: ", the line, LF.
std::string standardErrorLine(const std::string& line);

// Prints problem lines through the status output and counts them. Where
// they go besides is decided once, with the status output as it is now.
class Problems {
 public:
  explicit Problems(StatusOutput& status);
  // Writes out the lines held for standard error.
  ~Problems();
  Problems(const Problems&) = delete;
  Problems& operator=(const Problems&) = delete;

  void say(const std::string& subject, const char* phrase,
           const std::string& reason = std::string());
  int count() const { return count_; }
  // The status that the lines said so far earn the run.
  int exitStatus() const { return count_ > 0 ? kExitProblems : kExitPacked; }
  // The lines said, for the window's last screen.
  const ProblemRecap& recap() const { return recap_; }

 private:
  StatusOutput& status_;
  int count_ = 0;
  // Kept for their room: a run may say a line per name.
  std::string line_;
  std::string errorLine_;
  const bool toStandardError_;
  std::unique_ptr<BatchedOutput> errors_;  // made with the first line
  ProblemRecap recap_;
};

}  // namespace scrpack

#endif  // SCRPACK_PACK_PROBLEMS_H_
