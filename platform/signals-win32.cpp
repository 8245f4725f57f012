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

// The notice is written into the one of the two that is not published, so
// that the handler never reads one half-written.
struct Notice {
  char text[512];
  DWORD size;
};
Notice g_notices[2];
std::atomic<int> g_notice{-1};  // the published one; -1 for none

void writeNotice() {
  const int published = g_notice.load();
  if (published < 0) return;
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
  const char* text = g_notices[published].text;
  DWORD left = g_notices[published].size;
  while (left > 0) {
    DWORD written = 0;
    if (!::WriteFile(err, text, left, &written, nullptr) || written == 0) {
      break;
    }
    text += written;
    left -= written;
  }
}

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
    writeNotice();
    ::ExitProcess(
        static_cast<UINT>(g_held ? kInterruptedStatus : g_earned.load()));
  }
  // Our files share leave to delete: the file goes when the process ends.
  if (g_haveRemovePath.load()) ::DeleteFileA(g_removePath);
  writeNotice();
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
  g_notice = -1;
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

void setInterruptNotice(const std::string& text) {
  const int published = g_notice.load();
  if (text.empty() || text.size() > sizeof g_notices[0].text) {
    g_notice = -1;
    return;
  }
  Notice& next = g_notices[published == 0 ? 1 : 0];
  std::memcpy(next.text, text.data(), text.size());
  next.size = static_cast<DWORD>(text.size());
  g_notice = published == 0 ? 1 : 0;
}

}  // namespace platform
}  // namespace scrpack
