#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/signals.h"
#include "unpack/output_tree.h"
#include "unpack/temporary_name.h"

namespace scrpack {
namespace unpack {
namespace {

constexpr size_t kChunk = 64 * 1024;
// Temporary names that are all taken mean something is wrong with the
// names, not bad luck.
constexpr int kNameAttempts = 100;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  void release() { fd_ = -1; }
  // Closes now, reporting a failed close (a write that did not reach the
  // disk) as false.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

WriteResult result(WriteStatus status, const std::string& detail = "") {
  WriteResult r;
  r.status = status;
  r.detail = detail;
  return r;
}

WriteResult systemError(const char* what) {
  return result(WriteStatus::kFailed,
                std::string(what) + ": " + std::strerror(errno));
}

// What stands at |name| in |dir|, without following a symlink: -1 when
// nothing does.
int kindAt(int dir, const std::string& name) {
  struct stat info;
  if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  return static_cast<int>(info.st_mode & S_IFMT);
}

bool writeAll(int fd, int64_t size, const ContentsReader& contents,
              std::string* error) {
  std::vector<unsigned char> buffer(
      static_cast<size_t>(std::min<int64_t>(size, kChunk)));
  for (int64_t done = 0; done < size;) {
    const size_t count =
        static_cast<size_t>(std::min<int64_t>(size - done, kChunk));
    if (!contents(done, buffer.data(), count)) {
      *error = "cannot read the entry from the pack";
      return false;
    }
    for (size_t written = 0; written < count;) {
      const ssize_t n = ::write(fd, buffer.data() + written, count - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        *error = std::string("cannot write: ") + std::strerror(errno);
        return false;
      }
      written += static_cast<size_t>(n);
    }
    done += static_cast<int64_t>(count);
  }
  return true;
}

class PosixOutputTree final : public OutputTree {
 public:
  PosixOutputTree(int dir, std::string path)
      : dir_(dir), path_(std::move(path)) {}

  WriteResult write(const EntryPath& path, bool replace, int64_t size,
                    const ContentsReader& contents) override {
    Fd parent;
    int at = dir_.get();
    std::string folder = path_;
    for (size_t i = 0; i + 1 < path.components.size(); ++i) {
      folder += "/" + path.components[i];
      Fd next;
      const WriteResult entered = enter(at, path.components[i], &next);
      if (entered.status != WriteStatus::kWritten) return entered;
      parent = std::move(next);
      at = parent.get();
    }
    const std::string& name = path.components.back();
    return writeFile(at, folder, name, replace, size, contents);
  }

  // Opens the directory |name| in |at|, making it when it is missing, never
  // through a symlink.
  static WriteResult enter(int at, const std::string& name, Fd* out) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      *out = Fd(::openat(at, name.c_str(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (out->valid()) return result(WriteStatus::kWritten);
      if (errno != ENOENT) break;
      if (::mkdirat(at, name.c_str(), 0777) != 0 && errno != EEXIST) {
        return systemError("cannot make a directory");
      }
    }
    const int kind = kindAt(at, name);
    if (kind == S_IFLNK) return result(WriteStatus::kSymlink);
    if (kind >= 0 && kind != S_IFDIR) return result(WriteStatus::kBlocked);
    return systemError("cannot open a directory");
  }

 private:
  using FileKey = std::pair<dev_t, ino_t>;

  // Whether |name| in |at| is a file that this tree wrote.
  bool ours(int at, const std::string& name) const {
    struct stat info;
    return ::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           written_.count(FileKey(info.st_dev, info.st_ino)) > 0;
  }

  void remember(int fd) {
    struct stat info;
    if (::fstat(fd, &info) == 0) written_.emplace(info.st_dev, info.st_ino);
  }

  // Writes the file |name| in |at| (the folder |folder|) under a
  // temporary name, and gives it |name| only once it is complete: a run
  // that ends early leaves no part of it at |name|.
  WriteResult writeFile(int at, const std::string& folder,
                        const std::string& name, bool replace, int64_t size,
                        const ContentsReader& contents) {
    const int kind = kindAt(at, name);
    if (kind == S_IFLNK) return result(WriteStatus::kSymlink);
    if (kind >= 0 && kind != S_IFREG) return result(WriteStatus::kBlocked);
    if (kind >= 0 && ours(at, name)) return result(WriteStatus::kOurs);
    if (kind >= 0 && !replace) return result(WriteStatus::kExists);
    removeDeadRunsFiles(at);
    std::string temporary;
    Fd file;
    // An interrupt waits while the part is made and named to the handler
    // that removes it: none may find a part that it does not know.
    sigset_t interrupts, before;
    ::sigemptyset(&interrupts);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaddset(&interrupts, sig);
    ::pthread_sigmask(SIG_BLOCK, &interrupts, &before);
    const WriteResult made = createTemporary(at, name, &temporary, &file);
    if (made.status == WriteStatus::kWritten) {
      platform::removeOnInterrupt(folder + "/" + temporary);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (made.status != WriteStatus::kWritten) return made;
    remember(file.get());
    std::string error;
    WriteResult placed = result(WriteStatus::kWritten);
    if (!writeAll(file.get(), size, contents, &error)) {
      placed = result(WriteStatus::kFailed, error);
    } else {
      placed = putInPlace(at, temporary, name, replace);
    }
    // The lock goes with the close: the name must be gone by then, or a
    // later run's cleaning could take a file that is still being placed.
    if (placed.status != WriteStatus::kWritten) {
      ::unlinkat(at, temporary.c_str(), 0);
    }
    platform::removeOnInterrupt(std::string());
    if (!file.close() && placed.status == WriteStatus::kWritten) {
      return systemError("cannot write");
    }
    return placed;
  }

  // Makes a new file of a temporary name in |at|, locked for as long as
  // this run holds it open.
  static WriteResult createTemporary(int at, const std::string& name,
                                     std::string* temporary, Fd* file) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      *temporary =
          temporaryName(name, static_cast<unsigned long>(::getpid()), attempt);
      *file = Fd(::openat(at, temporary->c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666));
      if (!file->valid()) {
        if (errno == EEXIST) continue;
        return systemError("cannot create the file");
      }
      if (::flock(file->get(), LOCK_EX | LOCK_NB) == 0) {
        return result(WriteStatus::kWritten);
      }
      // Taken by another run between the create and the lock.
      *file = Fd();
    }
    errno = EEXIST;
    return systemError("cannot create the file");
  }

  // Gives the complete file |temporary| the name |name|. Without
  // |replace|, a file that took |name| meanwhile stays and wins.
  static WriteResult putInPlace(int at, const std::string& temporary,
                                const std::string& name, bool replace) {
    if (!replace) {
      if (::linkat(at, temporary.c_str(), at, name.c_str(), 0) == 0) {
        ::unlinkat(at, temporary.c_str(), 0);
        return result(WriteStatus::kWritten);
      }
      if (errno == EEXIST) {
        return result(kindAt(at, name) == S_IFLNK ? WriteStatus::kSymlink
                                                  : WriteStatus::kExists);
      }
      // A file system without hard links: the look before the rename must
      // do.
      if (kindAt(at, name) >= 0) return result(WriteStatus::kExists);
    }
    // rename() replaces the name itself: a symlink put there since the
    // look is replaced, not followed.
    if (::renameat(at, temporary.c_str(), at, name.c_str()) != 0) {
      return systemError("cannot put the file in place");
    }
    return result(WriteStatus::kWritten);
  }

  // Removes the temporary files of runs that are gone (killed before they
  // could remove them) from the folder |at|, once per folder and run.
  void removeDeadRunsFiles(int at) {
    struct stat info;
    if (::fstat(at, &info) != 0 ||
        !cleaned_.emplace(info.st_dev, info.st_ino).second) {
      return;
    }
    const int listed = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
      ::close(listed);
      return;
    }
    while (const struct dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (!isTemporaryName(name)) continue;
      Fd file(::openat(at, name.c_str(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      // A live run holds the lock; a killed one let it go with its end.
      if (file.valid() && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 &&
          sameFile(file.get(), at, name)) {
        ::unlinkat(at, name.c_str(), 0);
      }
    }
    ::closedir(dir);
  }

  // Whether |fd| is what |name| in |at| names right now, and a plain file.
  static bool sameFile(int fd, int at, const std::string& name) {
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
           ::fstatat(at, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  }

  Fd dir_;
  std::string path_;           // as it was opened
  std::set<FileKey> written_;  // every file this tree made
  std::set<FileKey> cleaned_;  // the folders rid of dead runs' files
};

// Makes |dir| with the parents it lacks, walking it one component at a
// time from the root or the working directory without following a
// symlink, so that nothing is made where a link points. The open directory,
// or -1 with |*error| set.
int makeDirectory(const std::string& dir, std::string* error) {
  if (dir.empty()) {
    *error = "cannot open the directory: the name is empty";
    return -1;
  }
  Fd at(::open(dir[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string walked = dir[0] == '/' ? "/" : "";
  for (size_t start = 0; at.valid() && start < dir.size();) {
    size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    const std::string name = dir.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    walked += (walked.empty() || walked.back() == '/' ? "" : "/") + name;
    Fd next;
    const WriteResult entered = PosixOutputTree::enter(at.get(), name, &next);
    if (entered.status == WriteStatus::kSymlink) {
      *error = "cannot make the directory: " + walked +
               " is a symlink, which is not followed";
      return -1;
    }
    if (entered.status == WriteStatus::kBlocked) {
      *error = "cannot make the directory: " + walked + " is not a directory";
      return -1;
    }
    if (entered.status != WriteStatus::kWritten) {
      *error = entered.detail + (walked == dir ? "" : " (" + walked + ")");
      return -1;
    }
    at = std::move(next);
  }
  if (!at.valid()) {
    *error = std::string("cannot open the directory: ") + std::strerror(errno);
    return -1;
  }
  const int fd = at.get();
  at.release();
  return fd;
}

}  // namespace

std::unique_ptr<OutputTree> OutputTree::open(const std::string& dir,
                                             std::string* error) {
  // A directory that is there is taken as the system finds it, as the user
  // named it.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    fd = makeDirectory(dir, error);
    if (fd < 0) return nullptr;
  } else if (fd < 0) {
    *error = std::string("cannot open the directory: ") + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<PosixOutputTree>(fd, dir);
}

PathRules OutputTree::rules() { return PathRules::kPosix; }

}  // namespace unpack
}  // namespace scrpack
