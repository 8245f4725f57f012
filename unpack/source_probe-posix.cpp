#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "unpack/source_probe.h"

namespace scrpack {
namespace unpack {

bool namesIgnoreCase(const std::string& dir) {
  // A file of our own with a small letter, looked for with a capital.
  const std::string pid = std::to_string(::getpid());
  const std::string lower = dir + "/.scrunpack-case-" + pid + "-a";
  const std::string upper = dir + "/.scrunpack-case-" + pid + "-A";
  const int fd =
      ::open(lower.c_str(),
             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  struct stat made;
  struct stat found;
  const bool same = ::lstat(lower.c_str(), &made) == 0 &&
                    ::lstat(upper.c_str(), &found) == 0 &&
                    made.st_dev == found.st_dev && made.st_ino == found.st_ino;
  ::unlink(lower.c_str());
  return same;
}

}  // namespace unpack
}  // namespace scrpack
