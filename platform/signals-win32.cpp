#include <windows.h>

#include <atomic>
#include <cstring>

#include "platform/signals.h"

namespace scrpack {
namespace platform {
namespace {

// What the system gives a process that Ctrl+C ends: STATUS_CONTROL_C_EXIT.
constexpr int kInterruptedStatus = static_cast<int>(0xC000013AL);

// Read by the console control handler, on a thread of the system's.
std::atomic<int> g_course{static_cast<int>(InterruptCourse::kExitAtOnce)};
std::atomic<int> g_earned{0};
std::atomic<bool> g_held{false};
char g_removePath[MAX_PATH + 1];
std::atomic<bool> g_haveRemovePath{false};

BOOL WINAPI onInterrupt(DWORD event) {
  const auto course = static_cast<InterruptCourse>(g_course.load());
  if (event == CTRL_CLOSE_EVENT) {
    // The console is closing: the system ends the process after this
    // handler, whatever it answers, so only the file can be seen to.
    if (course == InterruptCourse::kExitAtOnce && g_haveRemovePath.load()) {
      ::DeleteFileA(g_removePath);
    }
    return FALSE;
  }
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (course == InterruptCourse::kHold) {
    g_held = true;
    return TRUE;  // handled: the run goes on
  }
  if (course == InterruptCourse::kEarned) {
    ::ExitProcess(
        static_cast<UINT>(g_held ? kInterruptedStatus : g_earned.load()));
  }
  // Our files share leave to delete: the file goes when the process ends.
  if (g_haveRemovePath.load()) ::DeleteFileA(g_removePath);
  return FALSE;  // the next handler, at last the system's, ends the process
}

}  // namespace

InterruptPolicy::InterruptPolicy() {
  g_course = static_cast<int>(InterruptCourse::kExitAtOnce);
  g_held = false;
  ::SetConsoleCtrlHandler(onInterrupt, TRUE);
}

InterruptPolicy::~InterruptPolicy() {
  ::SetConsoleCtrlHandler(onInterrupt, FALSE);
  g_haveRemovePath = false;
}

void setInterruptCourse(InterruptCourse course, int earnedStatus) {
  g_earned = earnedStatus;
  g_course = static_cast<int>(course);
}

int heldInterruptStatus() { return g_held ? kInterruptedStatus : 0; }

void removeOnInterrupt(const std::string& path) {
  g_haveRemovePath = false;
  if (path.empty() || path.size() >= sizeof g_removePath) return;
  std::memcpy(g_removePath, path.c_str(), path.size() + 1);
  g_haveRemovePath = true;
}

}  // namespace platform
}  // namespace scrpack
