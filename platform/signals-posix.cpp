#include <errno.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/signals.h"

namespace scrpack {
namespace platform {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kInterruptCount = sizeof kInterrupts / sizeof kInterrupts[0];

// Every other catchable signal whose default ends the process: each puts
// the terminal back first, while the terminal is in key mode.
constexpr int kEndingSignals[] = {
    SIGQUIT, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS,  SIGTRAP, SIGBUS,
    SIGFPE,  SIGILL,  SIGSEGV, SIGIO,   SIGPWR,  SIGSTKFLT};

// Signal handlers see only these.
std::atomic<bool> g_policyLive{false};
std::atomic<int> g_course{static_cast<int>(InterruptCourse::kExitAtOnce)};
std::atomic<int> g_earned{0};
std::atomic<int> g_held{0};
char g_removePath[4096];
std::atomic<bool> g_haveRemovePath{false};
struct termios g_savedMode;
int g_keyFd = -1;
std::atomic<bool> g_keyMode{false};
struct sigaction g_before[kInterruptCount];

// The notice is written into the one of the two that is not published, so
// that a handler never reads one half-written.
struct Notice {
  char text[512];
  size_t size;
};
Notice g_notices[2];
std::atomic<int> g_notice{-1};  // the published one; -1 for none

// Async-signal-safe.
void writeNotice() {
  const int published = g_notice.load();
  if (published < 0) return;
  const int savedErrno = errno;
  const char* text = g_notices[published].text;
  size_t left = g_notices[published].size;
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text += n;
    left -= static_cast<size_t>(n);
  }
  errno = savedErrno;
}

void applyKeyMode() {
  struct termios raw = g_savedMode;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(g_keyFd, TCSANOW, &raw) == 0) g_keyMode = true;
}

void restoreMode() {
  if (g_keyMode.exchange(false)) ::tcsetattr(g_keyFd, TCSANOW, &g_savedMode);
}

// Ends or stops the process as the signal's default would, with the
// terminal put back first.
void onEndingSignal(int sig) {
  restoreMode();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void install(int sig, void (*handler)(int), struct sigaction* before) {
  struct sigaction action;
  ::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  for (int blocked : kInterrupts) ::sigaddset(&action.sa_mask, blocked);
  // A held interrupt must not fail the run's reads and writes.
  action.sa_flags = SA_RESTART;
  ::sigaction(sig, &action, before);
}

void onContinue(int) {
  applyKeyMode();
  install(SIGTSTP, onEndingSignal, nullptr);
}

void onInterrupt(int sig) {
  if (!g_policyLive.load()) {
    onEndingSignal(sig);
    return;
  }
  const auto course = static_cast<InterruptCourse>(g_course.load());
  if (course == InterruptCourse::kHold) {
    int none = 0;
    g_held.compare_exchange_strong(none, sig);
    return;
  }
  restoreMode();
  if (course == InterruptCourse::kEarned) {
    const int held = g_held.load();
    writeNotice();
    ::_exit(held != 0 ? 128 + held : g_earned.load());
  }
  if (g_haveRemovePath.load()) ::unlink(g_removePath);
  writeNotice();
  ::_exit(128 + sig);
}

}  // namespace

InterruptPolicy::InterruptPolicy() {
  g_course = static_cast<int>(InterruptCourse::kExitAtOnce);
  g_held = 0;
  g_policyLive = true;
  for (size_t i = 0; i < kInterruptCount; ++i) {
    install(kInterrupts[i], onInterrupt, &g_before[i]);
  }
}

InterruptPolicy::~InterruptPolicy() {
  for (size_t i = 0; i < kInterruptCount; ++i) {
    ::sigaction(kInterrupts[i], &g_before[i], nullptr);
  }
  g_policyLive = false;
  g_haveRemovePath = false;
  g_notice = -1;
}

void setInterruptCourse(InterruptCourse course, int earnedStatus) {
  g_earned = earnedStatus;
  g_course = static_cast<int>(course);
}

int heldInterruptStatus() {
  const int held = g_held.load();
  return held != 0 ? 128 + held : 0;
}

void removeOnInterrupt(const std::string& path) {
  g_haveRemovePath = false;
  if (path.empty() || path.size() >= sizeof g_removePath) return;
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  ::memcpy(g_removePath, native.c_str(), native.size() + 1);
  g_haveRemovePath = true;
}

void setInterruptNotice(const std::string& text) {
  const int published = g_notice.load();
  if (text.empty() || text.size() > sizeof g_notices[0].text) {
    g_notice = -1;
    return;
  }
  Notice& next = g_notices[published == 0 ? 1 : 0];
  ::memcpy(next.text, text.data(), text.size());
  next.size = text.size();
  g_notice = published == 0 ? 1 : 0;
}

bool enterKeyMode(int fd) {
  if (!::isatty(fd) || ::tcgetattr(fd, &g_savedMode) != 0) return false;
  g_keyFd = fd;
  applyKeyMode();
  if (!g_keyMode) return false;
  for (int sig : kEndingSignals) install(sig, onEndingSignal, nullptr);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    install(sig, onEndingSignal, nullptr);
  }
  install(SIGTSTP, onEndingSignal, nullptr);
  install(SIGCONT, onContinue, nullptr);
  // Interrupts outside a policy's life end the process as their default
  // does, with the terminal put back.
  if (!g_policyLive) {
    for (int sig : kInterrupts) install(sig, onInterrupt, nullptr);
  }
  return true;
}

void leaveKeyMode() { restoreMode(); }

}  // namespace platform
}  // namespace scrpack
