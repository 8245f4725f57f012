// What file-win32.cpp shares with the other Win32 files of this folder:
// names as the wide functions take them, and file handles around HANDLEs.
#ifndef SCRPACK_PLATFORM_NATIVE_FILE_WIN32_H_
#define SCRPACK_PLATFORM_NATIVE_FILE_WIN32_H_

#include <windows.h>

#include <string>

#include "platform/file.h"

namespace scrpack {
namespace platform {

// Other processes may read, write and delete our files meanwhile: the
// run's own temporary file is removed on Ctrl+C while it is still open.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool isMissing(DWORD error);
// Whether |error| says the process or the system had nothing left (handles,
// memory), whatever the file.
bool isExhaustion(DWORD error);

// |path| as the wide functions take it (see file-win32.cpp for which
// reading of its bytes).
std::wstring widePath(const std::string& path);

struct Opened {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  bool refused = false;  // opened, but no plain file on a disk
};

// Opens |path| and keeps it only if it is a file on a disk: a directory, a
// device name such as NUL or CON, a pipe or a console is refused, and with
// |noFollow| a symbolic link or junction as well.
Opened openDiskFile(const std::wstring& path, DWORD access, DWORD creation,
                    bool noFollow);
Opened openDiskFile(const std::string& path, DWORD access, DWORD creation,
                    bool noFollow);

// Wraps what openDiskFile() opened as a file handle; else says why not.
OpenResult adoptOpened(const Opened& opened, OpenOutcome outcome,
                       std::string reason);

}  // namespace platform
}  // namespace scrpack

#endif  // SCRPACK_PLATFORM_NATIVE_FILE_WIN32_H_
