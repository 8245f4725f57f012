/*
 * Answers questions about the standard streams through the console API and the C runtime.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "unpack/standard_streams.h"

namespace scrpack {
namespace unpack {
namespace {

// A console, not the NUL device, which is a character device too.
bool isConsole(DWORD stream) {
  const HANDLE handle = ::GetStdHandle(stream);
  DWORD mode = 0;
  // A handle counts as a console only if it is a character device that also accepts
  // GetConsoleMode.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) == FILE_TYPE_CHAR &&
         ::GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool standardInputIsTerminal() { return isConsole(STD_INPUT_HANDLE); }
bool standardOutputIsTerminal() { return isConsole(STD_OUTPUT_HANDLE); }

NameStyle outputNameStyle() {
  return ::GetConsoleOutputCP() == CP_UTF8 ? NameStyle::kUtf8
                                           : NameStyle::kAscii;
}

void setStandardOutputBinary() {
  // Text already buffered is written out before the mode changes.
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}

long long readStandardInput(unsigned char* buffer, size_t count,
                            std::string* error) {
  // Input is put in binary mode before each read, so CR LF and the 0x1A byte reach the buffer
  // unchanged.
  _setmode(_fileno(stdin), _O_BINARY);
  // _read takes an unsigned count, so a larger request is cut to 1 << 30 bytes and the return
  // value gives how many came.
  constexpr size_t kMost = 1 << 30;
  const int got = _read(_fileno(stdin), buffer,
                        static_cast<unsigned>(count < kMost ? count : kMost));
  if (got < 0) *error = std::strerror(errno);
  return got;
}

}  // namespace unpack
}  // namespace scrpack
