/*
 * Answers questions about the standard streams with POSIX calls: isatty for terminals, the
 * locale's code set name for the name style, and read() repeated after EINTR for standard input.
 * Standard output needs no binary switch.
 */
#include <errno.h>
#include <langinfo.h>
#include <unistd.h>

#include <cstring>

#include "unpack/standard_streams.h"

namespace scrpack {
namespace unpack {

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

NameStyle outputNameStyle() {
  std::string codeSet = ::nl_langinfo(CODESET);
  std::string plain;
  for (char c : codeSet) {
    // Upper-cased with dashes dropped, so "utf-8" and "UTF-8" both become "UTF8".
    if (c != '-') plain += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return plain == "UTF8" ? NameStyle::kUtf8 : NameStyle::kAscii;
}

void setStandardOutputBinary() {}

long long readStandardInput(unsigned char* buffer, size_t count,
                            std::string* error) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, count);
    // 0 means the end of input.
    if (got >= 0) return got;
    if (errno != EINTR) {
      *error = std::strerror(errno);
      return -1;
    }
  }
}

}  // namespace unpack
}  // namespace scrpack
