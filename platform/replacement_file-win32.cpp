// rand_s() comes with this.
#define _CRT_RAND_S
#include <stdlib.h>
#include <windows.h>

#include <string>
#include <utility>

#include "format/utf8.h"
#include "platform/error-win32.h"
#include "platform/native_file-win32.h"
#include "platform/replacement_file.h"

namespace scrpack {
namespace platform {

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
    OpenResult opened =
        adoptOpened(created, OpenOutcome::kCreated, std::string());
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
  if (::MoveFileExW(widePath(made.name).c_str(), widePath(target).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    made.name.clear();
    return true;
  }
  *reason = errorText(::GetLastError());
  return false;
}

std::string replaceRefusal(const std::string& path) {
  const std::wstring wide = widePath(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return isMissing(error) ? std::string() : errorText(error);
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "is a symbolic link";
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "is a directory";
  // A device name (NUL, COM1) has attributes too, but no file on a disk.
  const Opened probe = openDiskFile(wide, 0, OPEN_EXISTING, true);
  if (probe.handle == INVALID_HANDLE_VALUE) {
    return probe.refused ? "is a device or a pipe, not a file"
                         : errorText(probe.error);
  }
  ::CloseHandle(probe.handle);
  return std::string();
}

void removeTemporaryName(NewFile& made) {
  if (!made.name.empty()) ::DeleteFileW(widePath(made.name).c_str());
  made.name.clear();
}

bool isSameFile(const std::string& a, const std::string& b) {
  const Opened first = openDiskFile(a, 0, OPEN_EXISTING, false);
  const Opened second = openDiskFile(b, 0, OPEN_EXISTING, true);
  bool same = false;
  BY_HANDLE_FILE_INFORMATION one, other;
  if (first.handle != INVALID_HANDLE_VALUE &&
      second.handle != INVALID_HANDLE_VALUE &&
      ::GetFileInformationByHandle(first.handle, &one) &&
      ::GetFileInformationByHandle(second.handle, &other)) {
    same = one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh &&
           one.nFileIndexLow == other.nFileIndexLow;
  }
  if (first.handle != INVALID_HANDLE_VALUE) ::CloseHandle(first.handle);
  if (second.handle != INVALID_HANDLE_VALUE) ::CloseHandle(second.handle);
  return same;
}

void syncFolderOf(const std::string&) {
  // MOVEFILE_WRITE_THROUGH has made the rename durable already.
}

namespace {

// |name| as bytes of |codePage|.
std::string narrowed(const wchar_t* name, UINT codePage) {
  const int n = ::WideCharToMultiByte(codePage, 0, name, -1, nullptr, 0,
                                      nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string bytes(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(codePage, 0, name, -1, &bytes[0], n, nullptr, nullptr);
  bytes.resize(static_cast<size_t>(n - 1));
  return bytes;
}

}  // namespace

void removeStaleReplacements(const std::string& target) {
  const std::string folder = folderOf(target);
  const std::string base = target.substr(folder.size());
  // The names found are read back in the code page that |target| is read
  // in, so that they compare with its bytes.
  const UINT codePage = isUtf8Text(target) ? CP_UTF8 : CP_ACP;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(
      widePath(target + ".*" + kTemporarySuffix).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME nowTime;
  ::GetSystemTimeAsFileTime(&nowTime);
  const ULONGLONG now = (static_cast<ULONGLONG>(nowTime.dwHighDateTime) << 32) |
                        nowTime.dwLowDateTime;
  do {
    const std::string name = narrowed(found.cFileName, codePage);
    if (!isTemporaryName(name, base) ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      continue;
    }
    const ULONGLONG written =
        (static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32) |
        found.ftLastWriteTime.dwLowDateTime;
    if (now < written || now - written < kStaleAfter100ns) continue;
    const std::string path = folder + name;
    const HANDLE probe = ::CreateFileW(
        widePath(path).c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe == INVALID_HANDLE_VALUE) continue;
    // A live writer holds the lock; a killed one let it go with its end.
    const bool stale = lockAlive(probe);
    ::CloseHandle(probe);
    if (stale) ::DeleteFileW(widePath(path).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace platform
}  // namespace scrpack
