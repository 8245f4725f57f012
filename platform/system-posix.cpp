#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/system.h"

namespace scrpack {
namespace platform {
void prepareProcess() {
  // A closed standard descriptor would be the next one that open() hands
  // out, and the status text would land in that file.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int null =
        ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  // Writing to a pipe whose reader has gone must lose the text, not end
  // the run.
  ::signal(SIGPIPE, SIG_IGN);
}

void sleepMicroseconds(int64_t microseconds) {
  if (microseconds <= 0) return;
  struct timespec left;
  left.tv_sec = static_cast<time_t>(microseconds / 1000000);
  left.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000L;
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int64_t steadyMicroseconds() {
  struct timespec now;
  if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void beep(int32_t /*frequencyHz*/, int32_t milliseconds) {
  // No tone generator here: ring the bell of the controlling terminal, if
  // there is one, and take the tone's time all the same.
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    const char bel = '\a';
    ssize_t ignored = ::write(fd, &bel, 1);
    (void)ignored;
    ::close(fd);
  }
  sleepMicroseconds(int64_t{milliseconds} * 1000);
}

uint32_t processId() { return static_cast<uint32_t>(::getpid()); }

std::vector<std::string> commandArguments(int argc, char** argv) {
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::string programPath(size_t maxChars) {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0) return std::string();
  std::string path(buffer, static_cast<size_t>(n));
  if (path.size() > maxChars) path.resize(maxChars);
  return path;
}

std::string currentDirectory() {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return std::string();
  return buffer;
}

void writeStandardError(const std::string& text) {
  const char* bytes = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    left -= static_cast<size_t>(n);
  }
}

bool standardErrorIsOutputTerminal() {
  struct stat out;
  struct stat err;
  return ::isatty(STDOUT_FILENO) && ::isatty(STDERR_FILENO) &&
         ::fstat(STDOUT_FILENO, &out) == 0 &&
         ::fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
}

}  // namespace platform
}  // namespace scrpack
