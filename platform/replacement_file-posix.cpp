/*
 * Makes a file meant to replace a target, then renames it over the target so that the name passes
 * from the old file to the new one in one step. Where O_TMPFILE works, the file is created unnamed
 * in the target's folder and gets a name of the form "<target>.<16 hex digits>.tmp" only when
 * putInPlace() links it through /proc just before the rename; elsewhere it is created under such a
 * name at once. The file is held under an exclusive flock, and removeStaleReplacements() deletes
 * only those names whose lock it can take. putInPlace() works on what createReplacement() made;
 * while a temporary name remains, removeTemporaryName() deletes it.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/native_file-posix.h"
#include "platform/replacement_file.h"

namespace scrpack {
namespace platform {

// True when nothing is at |path| or something other than a directory is; lstat() judges a symbolic
// link itself. Any lstat() error other than ENOENT gives false.
bool mayReplace(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  return !S_ISDIR(st.st_mode);
}

namespace {

constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kRandomDigits = 16;
// Random names that are all taken mean something is wrong with the names,
// not bad luck.
constexpr int kNameAttempts = 100;

// Keeps the trailing slash so that folder + name joins directly: "out/a.pak" gives "out/", while a
// bare "a.pak" gives ".".
std::string folderOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  return slash == std::string::npos ? "." : native.substr(0, slash + 1);
}

bool isDenied(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// Eight bytes, two lowercase hex digits each with the high half first, so 0xa7 becomes "a7";
// getrandom() is repeated after EINTR and after short reads.
std::string randomDigits() {
  unsigned char bytes[kRandomDigits / 2] = {};
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < sizeof bytes) {
    // No random source: the time and the process id still differ from
    // run to run on this machine.
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    // When the random source falls short, every byte is replaced. The rotation by 8 after each
    // byte hands out all eight bytes of |mixed|, lowest first.
    uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) ^
                     (static_cast<uint64_t>(now.tv_sec) << 30) ^
                     (static_cast<uint64_t>(::getpid()) << 48);
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(mixed);
      mixed = (mixed >> 8) | (mixed << 56);
    }
  }
  static const char kHex[] = "0123456789abcdef";
  std::string digits;
  for (unsigned char b : bytes) {
    digits += kHex[b >> 4];
    digits += kHex[b & 15];
  }
  return digits;
}

// Whether |name| is a temporary name that createReplacement() gives for a
// target called |base|.
bool isTemporaryName(const std::string& name, const std::string& base) {
  // The name must be base, ".", 16 lowercase hex digits, ".tmp": for base "out.pak" exactly 7 + 1
  // + 16 + 4 = 28 characters. Upper-case digits do not match.
  const size_t prefix = base.size() + 1;
  const size_t suffix = sizeof kTemporarySuffix - 1;
  if (name.size() != prefix + kRandomDigits + suffix) return false;
  if (name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') {
    return false;
  }
  if (name.compare(prefix + kRandomDigits, suffix, kTemporarySuffix) != 0) {
    return false;
  }
  for (size_t i = prefix; i < prefix + kRandomDigits; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Whether |fd| is what |path| names right now.
bool stillNamed(int fd, const std::string& path) {
  // Compares device and inode of the open descriptor with those of what the path names now; false
  // if the name is gone, now names another file, or is a link.
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

NewFile madeFrom(int fd, std::string name) {
  NewFile made;
  OpenResult adopted =
      adoptDescriptor(fd, OpenOutcome::kCreated, std::string());
  // adoptDescriptor() refuses a descriptor that is not a plain file; the refusal is then reported
  // as an I/O error.
  if (!adopted.file) {
    made.reason = errorText(EIO);
    return made;
  }
  made.file = std::move(adopted.file);
  made.outcome = NewFileOutcome::kMade;
  made.name = std::move(name);
  return made;
}

NewFile notMade(int error) {
  NewFile made;
  made.outcome =
      isDenied(error) ? NewFileOutcome::kDenied : NewFileOutcome::kFailed;
  made.reason = errorText(error);
  return made;
}

// Whether O_TMPFILE failed because this kernel or file system lacks it.
bool lacksUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL ||
         error == ENOSYS;
}

}  // namespace

NewFile createReplacement(const std::string& target) {
  const std::string native = target;
#ifdef O_TMPFILE
  {
    int fd;
    do {
      fd = ::open(folderOf(native).c_str(),
                  O_TMPFILE | O_RDWR | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      // Locked for the moment between its link and the rename, when it
      // has a temporary name that another run must leave alone.
      ::flock(fd, LOCK_EX | LOCK_NB);
      return madeFrom(fd, std::string());
    }
    // errno still comes from the last open() of the loop, because no call comes in between.
    if (!lacksUnnamedFiles(errno)) return notMade(errno);
  }
#endif
  // A taken name (EEXIST) or a name lost after creation leads to a fresh random name; any other
  // open() error ends at once.
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = native + "." + randomDigits() + kTemporarySuffix;
    const int fd =
        openRetrying(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return notMade(errno);
    }
    // Another run may have taken it for a dead run's file between the
    // create and the lock: then make another.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd, name)) {
      ::close(fd);
      continue;
    }
    return madeFrom(fd, name);
  }
  // After 100 taken names the failure is reported as EEXIST, which counts as kFailed, not kDenied.
  return notMade(EEXIST);
}

// An unnamed file first gets a temporary name by linking its /proc/self/fd entry, the magic link
// followed through AT_SYMLINK_FOLLOW; the flock taken at creation then covers that name too. Only
// after a successful rename is the name cleared, so on failure removeTemporaryName() can still
// delete it.
bool putInPlace(NewFile& made, FileHandle& file, const std::string& target,
                std::string* reason) {
  const std::string native = target;
  if (made.name.empty()) {
    const int fd = descriptorOf(file);
    if (fd < 0) {
      *reason = errorText(EBADF);
      return false;
    }
    // Linking through /proc needs no privilege, unlike AT_EMPTY_PATH.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // Up to kNameAttempts names are tried; only EEXIST leads to another try.
    for (int attempt = 0;; ++attempt) {
      const std::string name = native + "." + randomDigits() + kTemporarySuffix;
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(),
                   AT_SYMLINK_FOLLOW) == 0) {
        made.name = name;
        break;
      }
      if (errno != EEXIST || attempt + 1 == kNameAttempts) {
        *reason = errorText(errno);
        return false;
      }
    }
  }
  // rename() replaces the target only if both names lie on one file system, which holds here
  // because the temporary name sits in the target's folder.
  if (::rename(made.name.c_str(), native.c_str()) != 0) {
    *reason = errorText(errno);
    return false;
  }
  made.name.clear();
  return true;
}

// Empty when the target is missing or is a regular file; otherwise words for why it is not
// replaced. lstat() makes a link report itself, not its target.
std::string replaceRefusal(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? std::string() : errorText(errno);
  }
  if (S_ISREG(st.st_mode)) return std::string();
  if (S_ISLNK(st.st_mode)) return "is a symbolic link";
  if (S_ISDIR(st.st_mode)) return errorText(EISDIR);
  return "is a device or a pipe, not a file";
}

// Clears the name after unlinking, so a second call does nothing.
void removeTemporaryName(NewFile& made) {
  if (!made.name.empty()) ::unlink(made.name.c_str());
  made.name.clear();
}

// |a| is followed through links and |b| is not, so when |b| is itself a symbolic link it matches
// only a file with the same device and inode as the link.
bool isSameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// fsync() on the folder makes a rename or link inside it reach the disk; if the folder cannot be
// opened, nothing is done.
void syncFolderOf(const std::string& path) {
  const int fd = openRetrying(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void removeStaleReplacements(const std::string& target) {
  const std::string native = target;
  const std::string folder = folderOf(native);
  const size_t slash = native.rfind('/');
  const std::string base =
      slash == std::string::npos ? native : native.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  // The lock of a live run makes flock() fail, and that file is left alone; a name re-pointed
  // meanwhile fails stillNamed() and is not deleted.
  while (const struct dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!isTemporaryName(name, base)) continue;
    // For a bare target the folder is ".", and the names stay relative to the working directory.
    const std::string path = slash == std::string::npos ? name : folder + name;
    const int fd = openRetrying(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) continue;
    // A live writer holds the lock; a killed one let it go with its end.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, path)) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace platform
}  // namespace scrpack
