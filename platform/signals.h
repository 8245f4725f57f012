// What an interrupt does to the process, in one place.
//
// An interrupt is SIGINT, SIGTERM or SIGHUP; on Windows Ctrl+C or
// Ctrl+Break, and the console's close, which ends the process whatever
// the course (in kExitAtOnce removing the file of removeOnInterrupt()
// first). While an InterruptPolicy lives, each one follows the course last set;
// afterwards the signals are handled as before it. On POSIX, every signal that
// ends or stops the process first puts back the terminal mode that
// enterKeyMode() changed.
#ifndef SCRPACK_PLATFORM_SIGNALS_H_
#define SCRPACK_PLATFORM_SIGNALS_H_

#include <string>

namespace scrpack {
namespace platform {

enum class InterruptCourse {
  // Ends the process at once: the file named by removeOnInterrupt() is
  // removed, and the exit status is 128 + the signal (on Windows the
  // system's own for Ctrl+C).
  kExitAtOnce,
  // Kept for later: heldInterruptStatus() gives the status it asks for.
  kHold,
  // Ends the process at once with the earned status, or with what a held
  // interrupt asked for.
  kEarned,
};

class InterruptPolicy {
 public:
  // Starts with kExitAtOnce.
  InterruptPolicy();
  ~InterruptPolicy();
  InterruptPolicy(const InterruptPolicy&) = delete;
  InterruptPolicy& operator=(const InterruptPolicy&) = delete;
};

// |earnedStatus| is the exit status for kEarned.
void setInterruptCourse(InterruptCourse course, int earnedStatus = 0);

// The exit status that a held interrupt asks for; 0 when none came.
int heldInterruptStatus();

// The file that an interrupt in the kExitAtOnce course removes; empty for
// none.
void removeOnInterrupt(const std::string& path);

// What an interrupt that ends the process at once (kExitAtOnce, kEarned)
// writes to standard error first, as its bytes; empty for nothing. A held
// interrupt is the caller's to tell.
void setInterruptNotice(const std::string& text);

#ifndef _WIN32
// Switches the terminal on |fd| to reading keys without echo and without
// waiting for Enter; false when |fd| is no terminal. The mode comes back
// with leaveKeyMode(), after a stop (and goes again on continuing), and
// before any signal ends the process.
bool enterKeyMode(int fd);
void leaveKeyMode();
#endif

}  // namespace platform
}  // namespace scrpack

#endif  // SCRPACK_PLATFORM_SIGNALS_H_
