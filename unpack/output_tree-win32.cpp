#include <windows.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "platform/error-win32.h"
#include "platform/file.h"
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

// A name for the wide functions, read as the packer reads listed names.
std::wstring wide(const std::string& path) {
  return platform::systemPath(path).wstring();
}

// A name that a wide function gave, as UTF-8.
std::string utf8Of(const wchar_t* name) {
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string bytes(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, name, -1, &bytes[0], n, nullptr, nullptr);
  bytes.resize(static_cast<size_t>(n - 1));
  return bytes;
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle& operator=(Handle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  bool close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle);
  }

 private:
  HANDLE handle_;
};

WriteResult result(WriteStatus status, const std::string& detail = "") {
  WriteResult r;
  r.status = status;
  r.detail = detail;
  return r;
}

WriteResult systemError(const char* what) {
  return result(
      WriteStatus::kFailed,
      std::string(what) + ": " + platform::errorText(::GetLastError()));
}

// A symlink or a junction: both are reparse points, and neither is
// followed.
bool isReparsePoint(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool writeAll(HANDLE file, int64_t size, const ContentsReader& contents,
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
    DWORD written = 0;
    if (!::WriteFile(file, buffer.data(), static_cast<DWORD>(count), &written,
                     nullptr) ||
        written != count) {
      *error = "cannot write: " + platform::errorText(::GetLastError());
      return false;
    }
    done += static_cast<int64_t>(count);
  }
  return true;
}

class Win32OutputTree final : public OutputTree {
 public:
  explicit Win32OutputTree(const std::string& dir) : dir_(dir) {}

  WriteResult write(const EntryPath& path, bool replace, int64_t size,
                    const ContentsReader& contents) override {
    std::string at = dir_;
    for (size_t i = 0; i + 1 < path.components.size(); ++i) {
      at += "\\" + path.components[i];
      DWORD attributes = ::GetFileAttributesW(wide(at).c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!::CreateDirectoryW(wide(at).c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
          return systemError("cannot make a directory");
        }
        attributes = ::GetFileAttributesW(wide(at).c_str());
      }
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        return systemError("cannot open a directory");
      }
      if (isReparsePoint(attributes)) return result(WriteStatus::kSymlink);
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return result(WriteStatus::kBlocked);
      }
    }
    const std::string file = at + "\\" + path.components.back();
    const DWORD attributes = ::GetFileAttributesW(wide(file).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (isReparsePoint(attributes)) return result(WriteStatus::kSymlink);
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return result(WriteStatus::kBlocked);
      }
      if (ours(file)) return result(WriteStatus::kOurs);
      if (!replace) return result(WriteStatus::kExists);
    }
    return writeFile(at, path.components.back(), replace, size, contents);
  }

 private:
  // Writes the file |name| in the folder |folder| under a temporary name,
  // and gives it |name| only once it is complete: a run that ends early
  // leaves no part of it at |name|.
  WriteResult writeFile(const std::string& folder, const std::string& name,
                        bool replace, int64_t size,
                        const ContentsReader& contents) {
    removeDeadRunsFiles(folder);
    std::string temporary;
    // Shared for deletion only: an interrupt can remove it while it is
    // open, and no other run can open it to take it for a dead run's.
    Handle out(INVALID_HANDLE_VALUE);
    for (int attempt = 0; attempt < kNameAttempts && !out.valid(); ++attempt) {
      temporary =
          folder + "\\" + temporaryName(name, ::GetCurrentProcessId(), attempt);
      // Named to the Ctrl+C handler before it exists, so that no interrupt
      // finds a part it does not know; a name taken already is a dead
      // run's (this process's id is its own among the living).
      platform::removeOnInterrupt(temporary);
      out = Handle(::CreateFileW(
          wide(temporary).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
          nullptr, CREATE_NEW,
          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (!out.valid() && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!out.valid()) {
      const WriteResult failed = systemError("cannot create the file");
      platform::removeOnInterrupt(std::string());
      return failed;
    }
    remember(out.get());
    std::string error;
    WriteResult placed = result(WriteStatus::kWritten);
    if (!writeAll(out.get(), size, contents, &error)) {
      placed = result(WriteStatus::kFailed, error);
    } else {
      placed = putInPlace(temporary, folder + "\\" + name, replace);
    }
    // Renamed while still held: no other run could take it meanwhile.
    if (placed.status != WriteStatus::kWritten) {
      ::DeleteFileW(wide(temporary).c_str());
    }
    platform::removeOnInterrupt(std::string());
    if (!out.close() && placed.status == WriteStatus::kWritten) {
      return systemError("cannot write");
    }
    return placed;
  }

  // Gives the complete file |temporary| the name |file|. Without |replace|,
  // a file that took the name meanwhile stays and wins.
  static WriteResult putInPlace(const std::string& temporary,
                                const std::string& file, bool replace) {
    if (::MoveFileExW(wide(temporary).c_str(), wide(file).c_str(),
                      replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
      return result(WriteStatus::kWritten);
    }
    const DWORD error = ::GetLastError();
    if (!replace &&
        (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
      return result(WriteStatus::kExists);
    }
    ::SetLastError(error);
    return systemError("cannot put the file in place");
  }

  // Removes the temporary files of runs that are gone (killed before they
  // could remove them) from |folder|, once per folder and run. A live
  // run's file cannot be opened: it shares nothing but deletion.
  void removeDeadRunsFiles(const std::string& folder) {
    if (!cleaned_.insert(folder).second) return;
    WIN32_FIND_DATAW found;
    const std::wstring wideFolder = wide(folder);
    const HANDLE search =
        ::FindFirstFileW((wideFolder + L"\\.*.scrunpack-part").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      if (!isTemporaryName(utf8Of(found.cFileName)) ||
          (found.dwFileAttributes &
           (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        continue;
      }
      const std::wstring path = wideFolder + L"\\" + found.cFileName;
      Handle probe(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (!probe.valid()) continue;
      probe.close();
      ::DeleteFileW(path.c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }

  // Volume serial number and file index: one file whatever its name.
  using FileKey = std::pair<DWORD, uint64_t>;

  static bool keyOf(HANDLE handle, FileKey* key) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) return false;
    *key = FileKey(info.dwVolumeSerialNumber,
                   (static_cast<uint64_t>(info.nFileIndexHigh) << 32) |
                       info.nFileIndexLow);
    return true;
  }

  void remember(HANDLE handle) {
    FileKey key;
    if (keyOf(handle, &key)) written_.insert(key);
  }

  // Whether |path| leads to a file that this tree wrote.
  bool ours(const std::string& path) const {
    Handle probe(::CreateFileW(
        wide(path).c_str(), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    FileKey key;
    return probe.valid() && keyOf(probe.get(), &key) && written_.count(key) > 0;
  }

  std::string dir_;
  std::set<FileKey> written_;      // every file this tree made
  std::set<std::string> cleaned_;  // the folders rid of dead runs' files
};

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The part of |dir| that names a root: "C:\\", "C:", "\\\\server\\share\\",
// "\\"; empty for a relative path.
size_t rootLength(const std::string& dir) {
  if (dir.size() >= 2 && dir[1] == ':') {
    return dir.size() >= 3 && isSeparator(dir[2]) ? 3 : 2;
  }
  if (dir.size() >= 2 && isSeparator(dir[0]) && isSeparator(dir[1])) {
    size_t at = 2;
    for (int part = 0; part < 2 && at < dir.size(); ++part) {
      while (at < dir.size() && !isSeparator(dir[at])) ++at;
      if (at < dir.size()) ++at;
    }
    return at;
  }
  return !dir.empty() && isSeparator(dir[0]) ? 1 : 0;
}

// Makes |dir| with the parents it lacks, one component at a time, and never
// through a symlink or junction: nothing is made where one points. False
// with |*error| set.
bool makeDirectory(const std::string& dir, std::string* error) {
  if (dir.empty()) {
    *error = "cannot open the directory: the name is empty";
    return false;
  }
  const size_t root = rootLength(dir);
  std::string walked = dir.substr(0, root);
  for (size_t start = root; start < dir.size();) {
    size_t end = start;
    while (end < dir.size() && !isSeparator(dir[end])) ++end;
    const std::string name = dir.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    // "C:" alone is the drive's working directory: "C:out" is below it.
    if (!walked.empty() && !isSeparator(walked.back()) &&
        walked.back() != ':') {
      walked += '\\';
    }
    walked += name;
    DWORD attributes = ::GetFileAttributesW(wide(walked).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (!::CreateDirectoryW(wide(walked).c_str(), nullptr) &&
          ::GetLastError() != ERROR_ALREADY_EXISTS) {
        *error = "cannot make a directory: " +
                 platform::errorText(::GetLastError()) +
                 (walked == dir ? "" : " (" + walked + ")");
        return false;
      }
      attributes = ::GetFileAttributesW(wide(walked).c_str());
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && isReparsePoint(attributes)) {
      *error = "cannot make the directory: " + walked +
               " is a symlink, which is not followed";
      return false;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      *error = "cannot make the directory: " + walked + " is not a directory";
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<OutputTree> OutputTree::open(const std::string& dir,
                                             std::string* error) {
  const DWORD attributes = ::GetFileAttributesW(wide(dir).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Missing, or a file on the way: the walk that makes it says which.
    return makeDirectory(dir, error) ? std::make_unique<Win32OutputTree>(dir)
                                     : nullptr;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *error = "cannot open the directory: not a directory";
    return nullptr;
  }
  return std::make_unique<Win32OutputTree>(dir);
}

PathRules OutputTree::rules() { return PathRules::kWindows; }

}  // namespace unpack
}  // namespace scrpack
