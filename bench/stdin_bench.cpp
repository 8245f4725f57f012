// scrunpack reading a pack from standard input: `scrunpack list -` fed
// through a pipe with packs of growing size, then with an endless input.
// For each it gives the wall time and the peak resident set beside the goal
// for a pack from a pipe: at most 1.25 times the pack's size + 32 MiB.
//
//   stdin_bench path/to/scrunpack [path/to/another/scrunpack]
//
// A second scrunpack (an older build) is measured the same way, beside.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "format/pack_format.h"

namespace {

constexpr int64_t kMiB = int64_t{1} << 20;

struct Run {
  bool ok = false;
  int exitCode = -1;
  double seconds = 0;
  long peakKiB = 0;
};

// The pack's first |size| bytes, or endless zero bytes for |size| < 0, fed
// to `scrunpack list -`; its exit, time and peak resident set.
Run feed(const std::string& scrunpack, int64_t size) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return Run();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[0], 0);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
    if (!std::freopen("/dev/null", "w", stderr)) _exit(127);
    execl(scrunpack.c_str(), scrunpack.c_str(), "list", "-",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[0]);
  // One entry over the whole data area, so the pack is sound.
  std::vector<unsigned char> block(static_cast<size_t>(kMiB), 0);
  if (size >= 0) {
    scrpack::PackEntry entry;
    std::memcpy(entry.name, "all.jpg", 7);
    entry.offset = scrpack::kDirectoryLength;
    entry.size = static_cast<int32_t>(size - scrpack::kDirectoryLength);
    scrpack::encodePackEntry(entry, block.data() + scrpack::kSlotSize);
  }
  for (int64_t sent = 0; size < 0 || sent < size;) {
    const size_t count = static_cast<size_t>(
        size < 0 ? kMiB : std::min<int64_t>(kMiB, size - sent));
    const ssize_t n = write(pipeEnds[1], block.data(), count);
    if (n <= 0) break;  // the reader stopped reading
    if (sent == 0) std::memset(block.data(), 0, block.size());
    sent += n;
  }
  close(pipeEnds[1]);
  Run r;
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return r;
  r.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  r.peakKiB = usage.ru_maxrss;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.ok = r.exitCode == (size < 0 ? 2 : 0);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stdin_bench SCRUNPACK [ANOTHER_SCRUNPACK]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const std::vector<int64_t> sizes = {64 * kMiB, 256 * kMiB, 1024 * kMiB,
                                      2047 * kMiB, -1};
  std::printf("%-12s %-10s %9s %11s %10s  %s\n", "input", "scrunpack",
              "seconds", "peak MiB", "goal MiB", "verdict");
  std::fflush(stdout);
  bool allMet = true;
  for (const int64_t size : sizes) {
    const std::string shown =
        size < 0 ? "endless" : std::to_string(size / kMiB) + " MiB";
    const double goal = size < 0 ? 1.25 * 2048 + 32
                                 : 1.25 * static_cast<double>(size / kMiB) + 32;
    for (int i = 1; i < argc; ++i) {
      const Run r = feed(argv[i], size);
      const double peak = static_cast<double>(r.peakKiB) / 1024;
      const bool met = r.ok && peak <= goal;
      if (i == 1) allMet = allMet && met;
      std::printf("%-12s %-10s %9.2f %11.0f %10.0f  %s\n", shown.c_str(),
                  i == 1 ? "this" : "other", r.seconds, peak, goal,
                  !r.ok ? "failed"
                  : met ? "met"
                        : "over");
      std::fflush(stdout);
    }
  }
  return allMet ? 0 : 1;
}
