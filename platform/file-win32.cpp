// Files through the Win32 API. A name's bytes are read in the system's
// ANSI code page, as the "A" functions would read them; where nothing is
// found under that reading and the name is UTF-8 with bytes above 0x7F,
// they are read as UTF-8 instead (a list saved as UTF-8 by an editor), and
// a missing file is created under that reading, never under the ANSI one.
// Other processes may read and write the files meanwhile, and may delete
// them: the run's own temporary pack is removed on Ctrl+C while it is
// still open.
// rand_s() comes with this.
#define _CRT_RAND_S
#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "format/utf8.h"
#include "platform/error-win32.h"
#include "platform/file.h"

namespace scrpack {
namespace platform {
namespace {

constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The most that one ReadFile or WriteFile call is asked to move.
constexpr size_t kMaxTransfer = size_t{1} << 30;

OVERLAPPED at(int64_t position) {
  OVERLAPPED where = {};
  where.Offset = static_cast<DWORD>(static_cast<uint64_t>(position));
  where.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
  return where;
}

bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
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

std::wstring widePath(const std::string& path) {
  return widen(path, codePageOf(path));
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

struct Opened {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  bool refused = false;  // opened, but no plain file on a disk
};

// Opens |path| and keeps it only if it is a file on a disk: a directory, a
// device name such as NUL or CON, a pipe or a console is refused, and with
// |noFollow| a symbolic link or junction as well.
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

OpenResult result(const Opened& opened, OpenOutcome outcome,
                  std::string reason) {
  OpenResult out;
  if (opened.handle == INVALID_HANDLE_VALUE) {
    out.outcome = opened.refused ? OpenOutcome::kRefused : outcome;
    if (!opened.refused) out.reason = errorText(opened.error);
    return out;
  }
  BY_HANDLE_FILE_INFORMATION info;
  ::GetFileInformationByHandle(opened.handle, &info);
  out.file = std::make_unique<Win32File>(opened.handle, info);
  out.outcome = outcome;
  out.reason = std::move(reason);
  return out;
}

OpenResult failed(OpenOutcome outcome, DWORD error) {
  OpenResult out;
  out.outcome = outcome;
  if (error != ERROR_SUCCESS) out.reason = errorText(error);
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
    return result(opened,
                  opened.handle != INVALID_HANDLE_VALUE ? OpenOutcome::kOpened
                  : isMissing(opened.error)             ? OpenOutcome::kMissing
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
    return result(created,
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
    return result(readable,
                  readable.handle != INVALID_HANDLE_VALUE
                      ? OpenOutcome::kOpened
                      : OpenOutcome::kRefused,
                  std::string());
  }
  const Opened writable =
      openDiskFile(wide, readWrite, OPEN_EXISTING, noFollow);
  if (writable.handle != INVALID_HANDLE_VALUE || writable.refused ||
      mode == OpenMode::kRewrite) {
    return result(writable,
                  writable.handle != INVALID_HANDLE_VALUE
                      ? OpenOutcome::kOpened
                      : OpenOutcome::kRefused,
                  std::string());
  }
  const Opened readable =
      openDiskFile(wide, GENERIC_READ, OPEN_EXISTING, noFollow);
  return result(readable,
                readable.handle != INVALID_HANDLE_VALUE ? OpenOutcome::kReadOnly
                                                        : OpenOutcome::kRefused,
                errorText(writable.error));
}

std::filesystem::path systemPath(const std::string& path) {
  return std::filesystem::path(widePath(path));
}

bool mayReplace(const std::string& path) {
  const std::wstring wide = widePath(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return isMissing(::GetLastError());
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    return false;
  }
  // Another process that holds the file without leave to delete it keeps
  // it from being replaced as well.
  const HANDLE probe =
      ::CreateFileW(wide.c_str(), DELETE, kShare, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(probe);
  return true;
}

namespace {

constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kRandomDigits = 16;
// Random names that are all taken mean something is wrong with the names,
// not bad luck.
constexpr int kNameAttempts = 100;
// The byte range that a live writer keeps locked, far past any pack's end.
constexpr DWORD kLockOffsetHigh = 0x40000000;
// A file younger than this may belong to a run that has just made it and
// not yet taken its lock.
constexpr ULONGLONG kStaleAfter100ns = 60ull * 10000000ull;

bool lockAlive(HANDLE handle) {
  OVERLAPPED where = {};
  where.OffsetHigh = kLockOffsetHigh;
  return ::LockFileEx(handle,
                      LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                      0, &where) != 0;
}

std::string randomDigits() {
  static const char kHex[] = "0123456789abcdef";
  std::string digits;
  for (int half = 0; half < 2; ++half) {
    unsigned int value = 0;
    if (::rand_s(&value) != 0) {
      LARGE_INTEGER count;
      ::QueryPerformanceCounter(&count);
      value = static_cast<unsigned int>(count.QuadPart) ^
              (::GetCurrentProcessId() << 16);
    }
    for (int i = 0; i < 8; ++i) {
      digits += kHex[value & 15];
      value >>= 4;
    }
  }
  return digits;
}

bool isTemporaryName(const std::string& name, const std::string& base) {
  const size_t prefix = base.size() + 1;
  const size_t suffix = sizeof kTemporarySuffix - 1;
  if (name.size() != prefix + kRandomDigits + suffix) return false;
  if (::_strnicmp(name.c_str(), base.c_str(), base.size()) != 0 ||
      name[base.size()] != '.') {
    return false;
  }
  if (::_stricmp(name.c_str() + prefix + kRandomDigits, kTemporarySuffix) !=
      0) {
    return false;
  }
  for (size_t i = prefix; i < prefix + kRandomDigits; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool isDenied(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

NewFile createReplacement(const std::string& target) {
  NewFile made;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = target + "." + randomDigits() + kTemporarySuffix;
    const Opened created =
        openDiskFile(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, true);
    if (created.handle == INVALID_HANDLE_VALUE) {
      if ((created.error == ERROR_FILE_EXISTS ||
           created.error == ERROR_ALREADY_EXISTS) &&
          attempt + 1 < kNameAttempts) {
        continue;
      }
      made.outcome = isDenied(created.error) ? NewFileOutcome::kDenied
                                             : NewFileOutcome::kFailed;
      made.reason =
          errorText(created.refused ? ERROR_INVALID_FUNCTION : created.error);
      return made;
    }
    lockAlive(created.handle);
    OpenResult opened = result(created, OpenOutcome::kCreated, std::string());
    made.file = std::move(opened.file);
    made.outcome = NewFileOutcome::kMade;
    made.name = name;
    return made;
  }
  return made;
}

bool putInPlace(NewFile& made, FileHandle& /*file*/, const std::string& target,
                std::string* reason) {
  // Our handles share leave to delete, so the open file may be renamed.
  if (::MoveFileExA(made.name.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    made.name.clear();
    return true;
  }
  *reason = errorText(::GetLastError());
  return false;
}

void syncFolderOf(const std::string&) {
  // MOVEFILE_WRITE_THROUGH has made the rename durable already.
}

void removeStaleReplacements(const std::string& target) {
  const std::string folder = folderOf(target);
  const std::string base = target.substr(folder.size());
  WIN32_FIND_DATAA found;
  const HANDLE search =
      ::FindFirstFileA((target + ".*" + kTemporarySuffix).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME nowTime;
  ::GetSystemTimeAsFileTime(&nowTime);
  const ULONGLONG now = (static_cast<ULONGLONG>(nowTime.dwHighDateTime) << 32) |
                        nowTime.dwLowDateTime;
  do {
    const std::string name = found.cFileName;
    if (!isTemporaryName(name, base) ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      continue;
    }
    const ULONGLONG written =
        (static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32) |
        found.ftLastWriteTime.dwLowDateTime;
    if (now < written || now - written < kStaleAfter100ns) continue;
    const std::string path = folder + name;
    const HANDLE probe = ::CreateFileA(
        path.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe == INVALID_HANDLE_VALUE) continue;
    // A live writer holds the lock; a killed one let it go with its end.
    const bool stale = lockAlive(probe);
    ::CloseHandle(probe);
    if (stale) ::DeleteFileA(path.c_str());
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
}

std::string shownPath(const std::string& path) { return path; }

bool removeFile(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  return ::DeleteFileW(widePath(path).c_str()) != 0;
}

std::string errorText(unsigned long error) {
  char buffer[512] = {};
  DWORD n = ::FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buffer,
      sizeof buffer, nullptr);
  if (n == 0) {
    n = ::FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, buffer, sizeof buffer, nullptr);
  }
  std::string text(buffer, n);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' ||
                           text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) text = "error " + std::to_string(error);
  return text;
}

}  // namespace platform
}  // namespace scrpack
