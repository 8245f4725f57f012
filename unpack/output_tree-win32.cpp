#include <windows.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "platform/error-win32.h"
#include "platform/file.h"
#include "unpack/output_tree.h"

namespace scrpack {
namespace unpack {
namespace {

constexpr size_t kChunk = 64 * 1024;

// A name for the wide functions, read as the packer reads listed names.
std::wstring wide(const std::string& path) {
  return platform::systemPath(path).wstring();
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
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
    const std::string target =
        replace ? file + ".scrunpack-" + std::to_string(::GetCurrentProcessId())
                : file;
    {
      Handle out(::CreateFileW(
          wide(target).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (!out.valid()) {
        if (::GetLastError() == ERROR_FILE_EXISTS) {
          return result(ours(file) ? WriteStatus::kOurs : WriteStatus::kExists);
        }
        return systemError("cannot create the file");
      }
      remember(out.get());
      std::string error;
      if (!writeAll(out.get(), size, contents, &error) || !out.close()) {
        if (error.empty()) error = "cannot write";
        out.close();
        ::DeleteFileW(wide(target).c_str());
        return result(WriteStatus::kFailed, error);
      }
    }
    if (replace && !::MoveFileExW(wide(target).c_str(), wide(file).c_str(),
                                  MOVEFILE_REPLACE_EXISTING)) {
      const WriteResult failed = systemError("cannot replace the file");
      ::DeleteFileW(wide(target).c_str());
      return failed;
    }
    return result(WriteStatus::kWritten);
  }

 private:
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
  std::set<FileKey> written_;  // every file this tree made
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
    DWORD attributes = ::GetFileAttributesA(walked.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (!::CreateDirectoryA(walked.c_str(), nullptr) &&
          ::GetLastError() != ERROR_ALREADY_EXISTS) {
        *error = "cannot make a directory: " +
                 platform::errorText(::GetLastError()) +
                 (walked == dir ? "" : " (" + walked + ")");
        return false;
      }
      attributes = ::GetFileAttributesA(walked.c_str());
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
