// Files through the Win32 API. A name's bytes are read in the system's
// ANSI code page, as the "A" functions would read them; where nothing is
// found under that reading and the name is UTF-8 with bytes above 0x7F,
// they are read as UTF-8 instead (a list saved as UTF-8 by an editor), and
// a missing file is created under that reading, never under the ANSI one.
// Other processes may read and write the files meanwhile, and may delete
// them: the run's own temporary pack is removed on Ctrl+C while it is
// still open.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "format/utf8.h"
#include "platform/error-win32.h"
#include "platform/file.h"
#include "platform/native_file-win32.h"

namespace scrpack {
namespace platform {
namespace {

// The most that one ReadFile or WriteFile call is asked to move.
constexpr size_t kMaxTransfer = size_t{1} << 30;

OVERLAPPED at(int64_t position) {
  OVERLAPPED where = {};
  where.Offset = static_cast<DWORD>(static_cast<uint64_t>(position));
  where.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
  return where;
}

// The longest name of one file or folder that Windows file systems hold.
constexpr size_t kMaxComponent = 255;

// Whether a file or folder name in |path| is longer than a file system
// holds. Windows calls such a file missing but then cannot create it; it
// is refused with the system's reason instead, as POSIX systems do.
bool componentTooLong(const std::wstring& path) {
  size_t length = 0;
  for (const wchar_t c : path) {
    length = c == L'\\' || c == L'/' ? 0 : length + 1;
    if (length > kMaxComponent) return true;
  }
  return false;
}

// |bytes| as the wide functions take them, read in |codePage|; empty when
// they are not text in it.
std::wstring widen(const std::string& bytes, UINT codePage) {
  if (bytes.empty()) return std::wstring();
  const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
  const int size = static_cast<int>(bytes.size());
  const int n =
      ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, flags, bytes.data(), size, &wide[0], n);
  return wide;
}

// Which reading of a path's bytes the file system is asked for.
UINT codePageOf(const std::string& path) {
  if (!isUtf8Text(path)) return CP_ACP;
  const std::wstring ansi = widen(path, CP_ACP);
  if (::GetFileAttributesW(ansi.c_str()) != INVALID_FILE_ATTRIBUTES ||
      !isMissing(::GetLastError())) {
    return CP_ACP;  // found as it always was
  }
  return CP_UTF8;
}

class Win32File final : public FileHandle {
 public:
  Win32File(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info)
      : handle_(handle),
        id_{info.dwVolumeSerialNumber,
            (static_cast<uint64_t>(info.nFileIndexHigh) << 32) |
                info.nFileIndexLow} {}
  ~Win32File() override { ::CloseHandle(handle_); }
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  int64_t length() override {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(handle_, &size)) return 0;
    return size.QuadPart;
  }

  // A synchronous handle with an OVERLAPPED offset reads and writes at that
  // offset and waits until done.
  size_t readAt(int64_t position, void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      OVERLAPPED where = at(position + static_cast<int64_t>(done));
      DWORD n = 0;
      const DWORD want =
          static_cast<DWORD>(std::min(count - done, kMaxTransfer));
      if (!::ReadFile(handle_, static_cast<char*>(buffer) + done, want, &n,
                      &where)) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_HANDLE_EOF) failure_ = errorText(error);
        break;
      }
      if (n == 0) break;
      done += n;
    }
    return done;
  }

  size_t writeAt(int64_t position, const void* buffer, size_t count) override {
    size_t done = 0;
    while (done < count) {
      OVERLAPPED where = at(position + static_cast<int64_t>(done));
      DWORD n = 0;
      const DWORD want =
          static_cast<DWORD>(std::min(count - done, kMaxTransfer));
      if (!::WriteFile(handle_, static_cast<const char*>(buffer) + done, want,
                       &n, &where)) {
        failure_ = errorText(::GetLastError());
        break;
      }
      if (n == 0) {
        failure_ = errorText(ERROR_WRITE_FAULT);
        break;
      }
      done += n;
    }
    return done;
  }

  bool sync() override {
    if (::FlushFileBuffers(handle_)) return true;
    failure_ = errorText(::GetLastError());
    return false;
  }

  bool resize(int64_t length) override {
    LARGE_INTEGER to;
    to.QuadPart = length;
    if (::SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) &&
        ::SetEndOfFile(handle_)) {
      return true;
    }
    failure_ = errorText(::GetLastError());
    return false;
  }

  FileId id() override { return id_; }

 private:
  HANDLE handle_;
  FileId id_;
};

}  // namespace

bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool isExhaustion(DWORD error) {
  switch (error) {
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NONPAGED_SYSTEM_RESOURCES:
    case ERROR_PAGED_SYSTEM_RESOURCES:
    case ERROR_COMMITMENT_LIMIT:
    case ERROR_NOT_ENOUGH_QUOTA:
      return true;
    default:
      return false;
  }
}

std::wstring widePath(const std::string& path) {
  return widen(path, codePageOf(path));
}

Opened openDiskFile(const std::wstring& path, DWORD access, DWORD creation,
                    bool noFollow) {
  Opened opened;
  const DWORD flags =
      FILE_ATTRIBUTE_NORMAL | (noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  const HANDLE handle = ::CreateFileW(path.c_str(), access, kShare, nullptr,
                                      creation, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    opened.error = ::GetLastError();
    return opened;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(handle) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    ::CloseHandle(handle);
    opened.refused = true;
    return opened;
  }
  opened.handle = handle;
  return opened;
}

Opened openDiskFile(const std::string& path, DWORD access, DWORD creation,
                    bool noFollow) {
  return openDiskFile(widePath(path), access, creation, noFollow);
}

OpenResult adoptOpened(const Opened& opened, OpenOutcome outcome,
                       std::string reason) {
  OpenResult out;
  if (opened.handle == INVALID_HANDLE_VALUE) {
    out.outcome = opened.refused ? OpenOutcome::kRefused : outcome;
    if (!opened.refused) out.reason = errorText(opened.error);
    out.exhausted = !opened.refused && isExhaustion(opened.error);
    return out;
  }
  BY_HANDLE_FILE_INFORMATION info;
  ::GetFileInformationByHandle(opened.handle, &info);
  out.file = std::make_unique<Win32File>(opened.handle, info);
  out.outcome = outcome;
  out.reason = std::move(reason);
  return out;
}

namespace {

OpenResult failed(OpenOutcome outcome, DWORD error) {
  OpenResult out;
  out.outcome = outcome;
  if (error != ERROR_SUCCESS) out.reason = errorText(error);
  out.exhausted = isExhaustion(error);
  return out;
}

// Whether the file of |path| may be created: below its first directory,
// through no ".." component and no symbolic link or junction.
bool mayCreateBeneath(const std::string& path, UINT codePage) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find_first_of("\\/", start);
    parts.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (parts.size() < 2 || parts.back().empty()) return false;
  std::string prefix = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] == "..") return false;
    if (i + 1 == parts.size()) break;
    prefix += "\\" + parts[i];
    const DWORD attributes =
        ::GetFileAttributesW(widen(prefix, codePage).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

OpenResult openFile(std::string path, OpenMode mode, unsigned flags) {
  // A zero byte would end the name early; the caller cuts names there.
  if (path.empty() || path.find('\0') != std::string::npos) {
    return failed(OpenOutcome::kMissing, ERROR_FILE_NOT_FOUND);
  }
  const UINT codePage = codePageOf(path);
  const std::wstring wide = widen(path, codePage);
  if (wide.empty()) return failed(OpenOutcome::kMissing, ERROR_FILE_NOT_FOUND);
  if (componentTooLong(wide)) {
    return failed(OpenOutcome::kRefused, ERROR_FILENAME_EXCED_RANGE);
  }
  const bool noFollow = (flags & kNoFollow) != 0;
  const DWORD readWrite = GENERIC_READ | GENERIC_WRITE;
  if (mode == OpenMode::kRead) {
    const Opened opened =
        openDiskFile(wide, GENERIC_READ, OPEN_EXISTING, noFollow);
    return adoptOpened(opened,
                       opened.handle != INVALID_HANDLE_VALUE
                           ? OpenOutcome::kOpened
                       : isMissing(opened.error) ? OpenOutcome::kMissing
                                                 : OpenOutcome::kRefused,
                       std::string());
  }
  // Look before opening for writing: a directory is never opened for it.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (!isMissing(error)) return failed(OpenOutcome::kRefused, error);
    if (mode == OpenMode::kRewrite) return failed(OpenOutcome::kMissing, error);
    if ((flags & kCreateBeneath) && !mayCreateBeneath(path, codePage)) {
      return failed(OpenOutcome::kMissing, ERROR_SUCCESS);
    }
    const Opened created = openDiskFile(wide, readWrite, CREATE_NEW, true);
    return adoptOpened(created,
                       created.handle != INVALID_HANDLE_VALUE
                           ? OpenOutcome::kCreated
                           : OpenOutcome::kMissing,
                       std::string());
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return failed(OpenOutcome::kRefused, ERROR_DIRECTORY);
  }
  if (mode == OpenMode::kReadOrCreate) {
    // Asking for reading only also opens a file that another program
    // holds without leave to write.
    const Opened readable =
        openDiskFile(wide, GENERIC_READ, OPEN_EXISTING, noFollow);
    return adoptOpened(readable,
                       readable.handle != INVALID_HANDLE_VALUE
                           ? OpenOutcome::kOpened
                           : OpenOutcome::kRefused,
                       std::string());
  }
  const Opened writable =
      openDiskFile(wide, readWrite, OPEN_EXISTING, noFollow);
  if (writable.handle != INVALID_HANDLE_VALUE || writable.refused ||
      mode == OpenMode::kRewrite) {
    return adoptOpened(writable,
                       writable.handle != INVALID_HANDLE_VALUE
                           ? OpenOutcome::kOpened
                           : OpenOutcome::kRefused,
                       std::string());
  }
  const Opened readable =
      openDiskFile(wide, GENERIC_READ, OPEN_EXISTING, noFollow);
  return adoptOpened(readable,
                     readable.handle != INVALID_HANDLE_VALUE
                         ? OpenOutcome::kReadOnly
                         : OpenOutcome::kRefused,
                     errorText(writable.error));
}

std::filesystem::path systemPath(const std::string& path) {
  return std::filesystem::path(widePath(path));
}

std::string shownPath(const std::string& path) { return path; }

bool removeFile(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  return ::DeleteFileW(widePath(path).c_str()) != 0;
}

}  // namespace platform
}  // namespace scrpack
