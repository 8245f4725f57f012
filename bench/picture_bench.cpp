// scrunpack check and sheet on 31 pictures of 4000 x 3000, beside the
// decoder's own command line (djpeg -scale 1/8, once per file) and
// ImageMagick's montage with its decoder-size hint, on the same files; and
// scrunpack check on a hostile pack beside them: 31 flat grey progressive
// pictures of 4000 x 4000 whose 883 scans each walk every block for a few
// bytes. Rounds alternate the five; the table gives medians, each command's
// ratio to the sum of the djpeg runs and to montage, and the peak resident
// set.
//
//   picture_bench [-r ROUNDS] [-d DIR] path/to/scrunpack path/to/scrpack
//
// The pictures are made once, in DIR (default: picture_bench_data in the
// current directory), and kept for later runs.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/hostile_jpeg.h"

namespace {

constexpr int kPictures = 31;

struct Run {
  bool ok = false;
  double seconds = 0;
  double cpuSeconds = 0;  // user and system, of the process itself
  long peakKiB = 0;
};

// Runs argv in dir with output to /dev/null; its wall time and peak RSS.
Run run(const std::vector<std::string>& argv, const std::string& dir) {
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
    execvp(args[0], args.data());
    _exit(127);
  }
  Run r;
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return r;
  r.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  r.peakKiB = usage.ru_maxrss;
  const auto secondsOf = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  r.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
  r.ok = WIFEXITED(status) &&
         (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
  return r;
}

bool shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

std::string picture(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "p%02d.jpg", i);
  return name;
}

// 31 different textured pictures of 4000 x 3000, and their pack.
bool makePictures(const std::string& dir, const std::string& scrpack) {
  struct stat s {};
  if (stat((dir + "/velkoscr").c_str(), &s) == 0) return true;
  std::fprintf(stderr, "making %d pictures of 4000 x 3000 in %s...\n",
               kPictures, dir.c_str());
  if (!shell("mkdir -p '" + dir + "/data' && cd '" + dir +
             "' && convert -size 1000x750 plasma:fractal -seed 11 -resize "
             "4000x3000! base.ppm")) {
    return false;
  }
  std::string list;
  for (int i = 1; i <= kPictures; ++i) {
    const std::string roll =
        "+" + std::to_string(i * 127) + "+" + std::to_string(i * 89);
    if (!shell("cd '" + dir + "' && convert base.ppm -roll " + roll +
               " -modulate 100,100," + std::to_string(60 + i * 3) +
               " -quality 90 data/" + picture(i))) {
      return false;
    }
    list += picture(i) + "\n";
  }
  FILE* f = std::fopen((dir + "/data/flist").c_str(), "w");
  if (!f) return false;
  std::fputs(list.c_str(), f);
  std::fclose(f);
  shell("rm -f '" + dir + "/base.ppm'");
  return run({scrpack}, dir).ok;
}

// The hostile pack, in DIR/hostile.
bool makeHostile(const std::string& dir, const std::string& scrpack) {
  const std::string hostile = dir + "/hostile";
  struct stat s {};
  if (stat((hostile + "/velkoscr").c_str(), &s) == 0) return true;
  if (!shell("mkdir -p '" + hostile + "/data'")) return false;
  const std::string bomb = scrpack::test::scanBomb(4000, 4000);
  std::string list;
  for (int i = 1; i <= kPictures; ++i) {
    FILE* f = std::fopen((hostile + "/data/" + picture(i)).c_str(), "wb");
    if (!f) return false;
    std::fwrite(bomb.data(), 1, bomb.size(), f);
    std::fclose(f);
    list += picture(i) + "\n";
  }
  FILE* f = std::fopen((hostile + "/data/flist").c_str(), "w");
  if (!f) return false;
  std::fputs(list.c_str(), f);
  std::fclose(f);
  return run({scrpack}, hostile).ok;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Series {
  const char* name;
  std::vector<double> seconds;
  std::vector<double> cpuSeconds;
  long peakKiB = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::string dir = "picture_bench_data";
  int at = 1;
  for (; at + 1 < argc && argv[at][0] == '-'; at += 2) {
    const std::string option = argv[at];
    if (option == "-r") rounds = std::max(1, std::atoi(argv[at + 1]));
    if (option == "-d") dir = argv[at + 1];
  }
  if (argc - at != 2) {
    std::fprintf(stderr,
                 "usage: %s [-r ROUNDS] [-d DIR] path/to/scrunpack "
                 "path/to/scrpack\n",
                 argv[0]);
    return 2;
  }
  char resolved[4096];
  const std::string unpack = realpath(argv[at], resolved) ? resolved : argv[at];
  const std::string scrpack =
      realpath(argv[at + 1], resolved) ? resolved : argv[at + 1];
  if (!makePictures(dir, scrpack) || !makeHostile(dir, scrpack)) {
    std::fprintf(stderr, "picture_bench: cannot make the pictures\n");
    return 1;
  }
  std::vector<std::string> montage = {
      "montage", "-define", "jpeg:size=320x240", "-geometry", "192x144+8+8",
      "-tile",   "6x"};
  for (int i = 1; i <= kPictures; ++i) montage.push_back("data/" + picture(i));
  montage.push_back("montage.png");

  Series check{"scrunpack check", {}, {}, 0};
  Series sheet{"scrunpack sheet", {}, {}, 0};
  Series djpeg{"djpeg -scale 1/8, sum of 31", {}, {}, 0};
  Series im{"montage, jpeg:size=320x240", {}, {}, 0};
  Series hostile{"scrunpack check, 31 hostile", {}, {}, 0};
  for (int round = 0; round < rounds; ++round) {
    std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
    // Each round starts with another command, so that none always runs on
    // caches the one before warmed.
    for (int k = 0; k < 5; ++k) {
      const int which = (k + round) % 5;
      if (which == 0 || which == 1 || which == 4) {
        Series& s = which == 0 ? check : which == 1 ? sheet : hostile;
        const Run r = which == 0 ? run({unpack, "check"}, dir)
                      : which == 1
                          ? run({unpack, "sheet", "-o", "sheet.png"}, dir)
                          : run({unpack, "check"}, dir + "/hostile");
        if (!r.ok) std::fprintf(stderr, "%s failed\n", s.name);
        s.seconds.push_back(r.seconds);
        s.cpuSeconds.push_back(r.cpuSeconds);
        s.peakKiB = std::max(s.peakKiB, r.peakKiB);
      } else if (which == 2) {
        double sum = 0;
        double cpu = 0;
        for (int i = 1; i <= kPictures; ++i) {
          const Run r = run({"djpeg", "-scale", "1/8", "-outfile", "/dev/null",
                             "data/" + picture(i)},
                            dir);
          if (!r.ok) std::fprintf(stderr, "djpeg failed\n");
          sum += r.seconds;
          cpu += r.cpuSeconds;
          djpeg.peakKiB = std::max(djpeg.peakKiB, r.peakKiB);
        }
        djpeg.seconds.push_back(sum);
        djpeg.cpuSeconds.push_back(cpu);
      } else {
        const Run r = run(montage, dir);
        if (!r.ok) std::fprintf(stderr, "montage failed\n");
        im.seconds.push_back(r.seconds);
        im.cpuSeconds.push_back(r.cpuSeconds);
        im.peakKiB = std::max(im.peakKiB, r.peakKiB);
      }
    }
  }
  const double floor = median(djpeg.seconds);
  const double imagemagick = median(im.seconds);
  std::printf("31 pictures of 4000 x 3000, %d rounds, %ld cores\n", rounds,
              sysconf(_SC_NPROCESSORS_ONLN));
  // CPU time shows what wall time hides on a busy machine: the work
  // itself, whichever cores did it.
  std::printf("%-30s %9s %9s %11s %9s %12s\n", "command", "median s", "/ djpeg",
              "/ montage", "CPU s", "peak RSS MiB");
  for (const Series* s : {&check, &sheet, &djpeg, &im, &hostile}) {
    const double m = median(s->seconds);
    std::printf("%-30s %9.3f %9.2f %11.2f %9.3f %12.1f\n", s->name, m,
                m / floor, m / imagemagick, median(s->cpuSeconds),
                static_cast<double>(s->peakKiB) / 1024.0);
  }
  std::printf("hostile check / sound check: %.2f wall, %.2f CPU\n",
              median(hostile.seconds) / median(check.seconds),
              median(hostile.cpuSeconds) / median(check.cpuSeconds));
  std::printf(
      "targets: check and sheet <= 0.60 x djpeg, sheet <= 0.50 x "
      "montage, peak RSS <= 64 MiB, hostile check <= sound check\n");
  return 0;
}
