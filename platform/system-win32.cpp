#include <windows.h>
// CommandLineToArgvW
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "platform/system.h"

namespace scrpack {
namespace platform {
void prepareProcess() {
  // A drive that is not ready or a file that cannot be found must never
  // stop the run with a dialog box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // A standard handle that is not valid in this process is simply not
  // written to, whatever handle may later take its value.
  const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                           STD_ERROR_HANDLE};
  for (DWORD stream : streams) {
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
    ::SetLastError(ERROR_SUCCESS);
    if (::GetFileType(handle) == FILE_TYPE_UNKNOWN &&
        ::GetLastError() != ERROR_SUCCESS) {
      ::SetStdHandle(stream, nullptr);
    }
  }
}

void sleepMicroseconds(int64_t microseconds) {
  if (microseconds <= 0) return;
  ::Sleep(static_cast<DWORD>((microseconds + 999) / 1000));
}

int64_t steadyMicroseconds() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER count;
  if (!::QueryPerformanceFrequency(&frequency) ||
      !::QueryPerformanceCounter(&count) || frequency.QuadPart <= 0) {
    return static_cast<int64_t>(::GetTickCount64()) * 1000;
  }
  // Whole seconds and the rest apart, so that the product cannot overflow.
  const int64_t ticks = count.QuadPart;
  const int64_t perSecond = frequency.QuadPart;
  return ticks / perSecond * 1000000 + ticks % perSecond * 1000000 / perSecond;
}

void beep(int32_t frequencyHz, int32_t milliseconds) {
  if (milliseconds <= 0) return;
  // Without a sound device Beep may fail or return at once; the tone's time
  // passes all the same.
  const ULONGLONG start = ::GetTickCount64();
  ::Beep(static_cast<DWORD>(frequencyHz), static_cast<DWORD>(milliseconds));
  const ULONGLONG elapsed = ::GetTickCount64() - start;
  if (elapsed < static_cast<ULONGLONG>(milliseconds)) {
    ::Sleep(static_cast<DWORD>(milliseconds - static_cast<int32_t>(elapsed)));
  }
}

uint32_t processId() { return ::GetCurrentProcessId(); }

std::vector<std::string> commandArguments(int argc, char** argv) {
  // The narrow arguments hold each character the code page lacks as '?'.
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) {
    if (argc < 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) {
    const int length = static_cast<int>(std::wcslen(wide[i]));
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], length, nullptr,
                                           0, nullptr, nullptr);
    std::string argument(static_cast<size_t>(std::max(size, 0)), '\0');
    if (size > 0) {
      ::WideCharToMultiByte(CP_UTF8, 0, wide[i], length, &argument[0], size,
                            nullptr, nullptr);
    }
    arguments.push_back(std::move(argument));
  }
  ::LocalFree(wide);
  return arguments;
}

std::string programPath(size_t maxChars) {
  // GetModuleFileNameA cuts the path to the room it is given, less the
  // terminating zero.
  std::vector<char> buffer(maxChars + 1, '\0');
  const DWORD n = ::GetModuleFileNameA(nullptr, buffer.data(),
                                       static_cast<DWORD>(buffer.size()));
  if (n == 0) return std::string();
  return std::string(buffer.data(), ::strnlen(buffer.data(), maxChars));
}

std::string currentDirectory() {
  std::vector<char> buffer(MAX_PATH + 1, '\0');
  DWORD n =
      ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  if (n >= buffer.size()) {
    buffer.assign(n + 1, '\0');
    n = ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()),
                               buffer.data());
  }
  if (n == 0 || n >= buffer.size()) return std::string();
  return std::string(buffer.data(), n);
}

void writeStandardError(const std::string& text) {
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  const char* bytes = text.data();
  size_t left = text.size();
  while (left > 0) {
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(left, 1 << 30));
    if (!::WriteFile(err, bytes, want, &written, nullptr) || written == 0) {
      return;
    }
    bytes += written;
    left -= written;
  }
}

// A process has one console at most: two console handles show on it.
bool standardErrorIsOutputTerminal() {
  DWORD mode;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
         ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode);
}

}  // namespace platform
}  // namespace scrpack
